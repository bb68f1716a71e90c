// The simulated fleet of the benchmark: N devices whose replies and texts are
// derived from their index alone, so that the sender and the measuring side
// agree on every byte without talking to each other.
#pragma once

#include <cstddef>
#include <string>

#include "discovery/telegram.h"

namespace plim::bench {

// Every device answers each wave, and a row shows which wave it came from:
// in the second its used IP differs (198.19.x.y instead of 198.18.x.y), in
// the third the IP is the first's again and the gateway differs (198.18.0.2
// instead of 198.18.0.1), texts as wide as the first's.
enum class Wave { FIRST, SECOND, THIRD };

inline constexpr std::size_t MAX_DEVICES = 65536;

TelegramBytes DeviceReply(std::size_t index, Wave wave);

// The texts that the table shows for a device, column by column.
struct RowTexts {
    std::string mac, ip, mask, gate, host;
    const std::string& Column(int column) const;
};
RowTexts DeviceTexts(std::size_t index, Wave wave);

// The device index of a MAC text made by DeviceReply, or -1.
long DeviceIndexOfMac(const std::string& mac);

}  // namespace plim::bench
