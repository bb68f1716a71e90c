// The set telegram that carries a device's edited settings back to it.
#pragma once

#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "model/setup_values.h"

namespace plim {

// A copy of the device's stored reply with type TELE_SET and the checked new
// values written over it. Tag and used IP always stay as the device reported
// them, and so does every value not given, byte for byte; only the host name
// is always rewritten: cut to 15 bytes and zero-filled, so that it ends with
// a zero byte even when the device reported all 16.
TelegramBytes BuildSetTelegram(const TelegramBytes& stored_reply, const SetupValues& values);

// One setting that a set telegram changes on its device, as texts (the host
// name as its bytes).
struct SetupChange {
    SetupLine line;
    std::string before;
    std::string after;
};

// What `set_telegram` changes of `stored_reply`, in the order of the lines.
std::vector<SetupChange> ChangesOf(const TelegramBytes& stored_reply, const TelegramBytes& set_telegram);

// True when `reply` comes from the device that `set` was meant for (same
// MAC) and shows every value it carried: host name, configured IP, mask and
// gateway.
bool ShowsSetValues(const TelegramBytes& reply, const TelegramBytes& set);

}  // namespace plim
