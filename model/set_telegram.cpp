#include "model/set_telegram.h"

#include "discovery/address_text.h"

namespace plim {

TelegramBytes BuildSetTelegram(const TelegramBytes& stored_reply, const SetupTexts& texts) {
    DiscoveryTelegram telegram(stored_reply);
    telegram.SetType(TELE_SET);
    telegram.SetHost(texts.host);
    // A MAC text that doesn't parse still goes out, with whatever it changed.
    ParseMac(texts.mac, telegram.MacBytes());
    telegram.SetConfigIp(ParseIp(texts.config_ip));
    telegram.SetMask(ParseIp(texts.mask));
    telegram.SetGate(ParseIp(texts.gate));
    return telegram.Bytes();
}

}  // namespace plim
