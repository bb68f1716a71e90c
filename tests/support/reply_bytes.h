// Telegrams for tests, laid out byte by byte at their places on the wire.
// Written without the program's telegram code (neither DiscoveryTelegram nor
// its offsets), so that a test built on them checks the program against the
// wire layout rather than against itself:
//   0 type | 1-4 tag | 5-20 host | 21-26 MAC | 27-30 IP | 31-34 mask |
//   35-38 gateway | 39-42 configured IP
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/telegram.h"

namespace plim::test {

using MacAddress = std::array<std::uint8_t, 6>;
using Ipv4Address = std::array<std::uint8_t, 4>;

// The fields in wire order, so that designated initialisers read as the
// telegram does; what is not given is zero.
struct ReplyFields {
    std::uint8_t type = 1;  // a reply
    std::uint32_t tag = 0;  // high byte first
    std::string host{};     // at most 16 bytes go out, the rest of the field zero
    MacAddress mac{};
    Ipv4Address ip{};
    Ipv4Address mask{};
    Ipv4Address gate{};
    Ipv4Address config_ip{};
};

TelegramBytes ReplyBytes(const ReplyFields& fields);

// "198.18.0.20" as its four bytes, the first number first: the tests' own
// reading of their fixtures, not the program's.
Ipv4Address Ipv4(std::string_view dotted);

// A reply told apart from others by its tag alone, for marking test datagrams.
TelegramBytes MarkedReply(std::uint32_t mark);

}  // namespace plim::test
