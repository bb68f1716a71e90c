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

// Reads six ':'-separated hexadecimal parts into mac[0..5]. Each part is
// stored as soon as it is read, so on failure (false) the bytes before the
// failing part hold their new values and the rest are left as they were.
// Text after the sixth part is ignored.
bool ParseMac(std::string text, std::uint8_t* mac);

// Reads four '.'-separated decimal parts; 0 (0.0.0.0) when the text does not
// parse. Text after the fourth part is ignored.
WireIp ParseIp(std::string text);

// The strict forms that a person types and the tools read: what ParseMac and
// ParseIp would read leniently (signs, blanks, "0x", values above 255, missing
// or extra parts) is refused here, so that nothing goes out that the user
// did not mean.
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
