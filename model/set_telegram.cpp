/*
 * Makes a set telegram from a device's stored reply and compares telegrams setting by setting.
 * ChangesOf() lists what the new telegram would alter, and ShowsSetValues() tells whether a later
 * reply carries its values, which is how SetFollowUp recognises success.
 */
#include "model/set_telegram.h"

#include <algorithm>

#include "discovery/address_text.h"

namespace plim {

TelegramBytes BuildSetTelegram(const TelegramBytes& stored_reply, const SetupValues& values) {
    DiscoveryTelegram telegram(stored_reply);
    telegram.SetType(TELE_SET);
    telegram.SetHost(values.host.value_or(telegram.Host()));
    if (values.mac) std::copy(values.mac->begin(), values.mac->end(), telegram.MacBytes());
    // Tests whether a value was given, not whether it is zero: a gateway of 0, which an empty
    // gateway line yields, is written too.
    if (values.config_ip) telegram.SetConfigIp(*values.config_ip);
    if (values.mask) telegram.SetMask(*values.mask);
    if (values.gate) telegram.SetGate(*values.gate);
    return telegram.Bytes();
}

std::vector<SetupChange> ChangesOf(const TelegramBytes& stored_reply, const TelegramBytes& set_telegram) {
    const DiscoveryTelegram before(stored_reply);
    const DiscoveryTelegram after(set_telegram);
    std::vector<SetupChange> changes;
    const auto add = [&](SetupLine line, std::string old_text, std::string new_text) {
        // Settings whose texts are equal are left out, so an unchanged telegram gives an empty
        // list.
        if (old_text != new_text) changes.push_back({line, std::move(old_text), std::move(new_text)});
    };
    add(SetupLine::MAC, FormatMac(before.Mac()), FormatMac(after.Mac()));
    add(SetupLine::IP, FormatIp(before.ConfigIp()), FormatIp(after.ConfigIp()));
    add(SetupLine::MASK, FormatIp(before.Mask()), FormatIp(after.Mask()));
    add(SetupLine::GATE, FormatIp(before.Gate()), FormatIp(after.Gate()));
    add(SetupLine::HOST, before.Host(), after.Host());
    return changes;
}

bool ShowsSetValues(const TelegramBytes& reply, const TelegramBytes& set) {
    const DiscoveryTelegram answer(reply);
    const DiscoveryTelegram wanted(set);
    // Compares the configured IP; the used one plays no part.
    return std::ranges::equal(answer.Mac(), wanted.Mac()) && answer.Host() == wanted.Host() &&
           answer.ConfigIp() == wanted.ConfigIp() && answer.Mask() == wanted.Mask() && answer.Gate() == wanted.Gate();
}

}  // namespace plim
