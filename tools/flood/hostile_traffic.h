// The datagrams that plim-flood throws: junk that no receiver may take for a
// reply, decoys that come close, and the replies of devices with odd names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "discovery/telegram.h"

namespace plim::flood {

using Datagram = std::vector<std::uint8_t>;

// Random length 0..max_length and random bytes; one of 43 bytes or more never
// starts with TELE_REPLY, so none of them passes as a reply.
Datagram RandomJunk(std::mt19937_64& random, std::size_t max_length);

// The reply of valid device `index`: MAC 02:F1:00:00:hi:lo, addresses in
// 198.18.2.0/23, and a host field that cycles through hostile forms (control
// characters, bytes 0x80-0xFF, no zero byte, invalid UTF-8, format and shell
// text, bytes behind the first zero byte).
TelegramBytes DeviceReply(std::size_t index);

// A valid reply of a device that exists only in this datagram: MAC
// 02:F2 and the 32 bits of `number`, the rest as DeviceReply(number).
TelegramBytes ForgedReply(std::uint32_t number);

// Datagrams that look like replies but must never be shown: the program's own
// queries and set telegrams, other types, 42-byte replies. Their MACs start
// 02:DE (or are all zero, for the query).
std::vector<Datagram> Decoys(std::size_t index);

}  // namespace plim::flood
