/*
 * Turns MAC and IPv4 addresses into text and back, and checks netmasks. An IPv4 address is copied
 * bytewise between its integer and an array, so its first byte in memory is the first number in
 * the text on any host. The readers take only the strict forms and give nullopt for the rest; what
 * the formatters write, they read back.
 */
#include "discovery/address_text.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace plim {
namespace {

// The value of a hexadecimal digit of either case; 16 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatMac(std::span<const std::uint8_t, MAC_SIZE> mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::string FormatIp(WireIp address) {
    std::array<std::uint8_t, IPV4_SIZE> bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::optional<MacBytes> ReadStrictMac(std::string_view text) {
    if (text.size() != 3 * MAC_SIZE - 1) return std::nullopt;
    MacBytes mac{};
    for (std::size_t i = 0; i < MAC_SIZE; ++i) {
        const int high = HexValue(text[3 * i]);
        const int low = HexValue(text[3 * i + 1]);
        // The last pair has no separator to check; the length test above has already ruled out
        // anything after it.
        if (high >= 16 || low >= 16 || (i + 1 < MAC_SIZE && text[3 * i + 2] != ':')) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return mac;
}

std::optional<WireIp> ReadStrictIp(std::string_view text) {
    std::array<std::uint8_t, IPV4_SIZE> bytes{};
    std::string_view rest = text;
    for (std::size_t part = 0; part < IPV4_SIZE; ++part) {
        // The last part must use up the text; the others must end at a dot.
        const auto dot = rest.find('.');
        // Refuses "1.2.3" at its third part, where a dot must follow, and "1.2.3.4.5" at its
        // fourth, where none may.
        if ((part + 1 < IPV4_SIZE) == (dot == std::string_view::npos)) return std::nullopt;
        const std::string_view digits = rest.substr(0, dot);
        // Three digits at most keep value at 999 or less, so it cannot overflow before the range
        // check. A lone "0" passes, "01" does not.
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        unsigned value = 0;
        for (const char c : digits) {
            if (!IsDecimalDigit(c)) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255) return std::nullopt;
        bytes[part] = static_cast<std::uint8_t>(value);
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    WireIp address = 0;
    std::memcpy(&address, bytes.data(), bytes.size());
    return address;
}

bool IsContiguousMask(WireIp mask) {
    std::array<std::uint8_t, IPV4_SIZE> bytes{};
    std::memcpy(bytes.data(), &mask, bytes.size());
    const std::uint32_t bits = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                               std::uint32_t{bytes[2]} << 8 | bytes[3];
    // Ones then zeros: the inverted mask plus one is a power of two (or 0).
    const std::uint32_t inverted = ~bits;
    return (inverted & (inverted + 1)) == 0;
}

}  // namespace plim
