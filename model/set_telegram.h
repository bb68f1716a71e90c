// The set telegram that carries a device's edited settings back to it.
#pragma once

#include <functional>
#include <string>

#include "discovery/telegram.h"

namespace plim {

// How the setup editor broadcasts: a telegram, or a query when given none.
using TelegramSender = std::function<bool(const TelegramBytes* telegram)>;

// The five texts of the setup editor, as 8-bit byte strings.
struct SetupTexts {
    std::string mac;
    std::string config_ip;  // shown and edited under "IP"
    std::string mask;
    std::string gate;
    std::string host;
};

// A copy of the device's stored reply with type TELE_SET and the edited
// values written over it: the host name cut to 15 bytes and zero-filled; the
// MAC parsed part by part into the stored one (a text that stops parsing
// leaves the remaining bytes as stored); the configured IP, mask and gateway
// parsed, 0.0.0.0 for a text that doesn't parse. Tag and used IP stay as the
// device reported them.
TelegramBytes BuildSetTelegram(const TelegramBytes& stored_reply, const SetupTexts& texts);

}  // namespace plim
