// Text forms of the telegram's addresses, as the user sees and edits them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

}  // namespace plim
