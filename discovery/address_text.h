// Text forms of the telegram's addresses, as the user sees and edits them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "discovery/telegram.h"

namespace plim {

// "%02X:%02X:%02X:%02X:%02X:%02X", first byte on the wire first.
std::string FormatMac(std::span<const std::uint8_t, MAC_SIZE> mac);

// "%u.%u.%u.%u", first byte on the wire first, whatever the host's byte order.
std::string FormatIp(WireIp address);

// The forms that a person types and the tools read, refused unless exact:
// nothing goes out that the user did not mean.
using MacBytes = std::array<std::uint8_t, MAC_SIZE>;
// Exactly six pairs of hexadecimal digits (either case) joined by ':'.
std::optional<MacBytes> ReadStrictMac(std::string_view text);
// Exactly four decimal numbers 0-255 joined by '.', without leading zeros
// (which some tools read as octal).
std::optional<WireIp> ReadStrictIp(std::string_view text);

// True when the mask's one bits all stand before its zero bits (0.0.0.0
// and 255.255.255.255 included).
bool IsContiguousMask(WireIp mask);

}  // namespace plim
