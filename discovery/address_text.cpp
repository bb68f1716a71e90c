#include "discovery/address_text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace plim {
namespace {

// Splits off the part up to the first `separator`; `rest` becomes what follows
// it, or empty when there is none.
std::string_view SplitPart(std::string_view& rest, char separator) {
    const auto at = rest.find(separator);
    std::string_view part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    return part;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Reads a whole part as an unsigned 32-bit number the way strtoul does on a
// 32-bit unsigned long: leading white space, one sign ('-' negates modulo
// 2^32), "0x" in base 16, saturation at the largest value. Accepted only when
// a digit was read and nothing at all follows the digits.
bool ReadNumber(std::string_view part, unsigned base, std::uint32_t& value) {
    std::size_t i = 0;
    while (i < part.size() && IsSpace(part[i])) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    if (base == 16 && i + 1 < part.size() && part[i] == '0' && (part[i + 1] == 'x' || part[i + 1] == 'X') &&
        i + 2 < part.size() && DigitValue(part[i + 2]) < 16) {
        i += 2;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t accumulated = 0;
    bool saturated = false;
    const std::size_t first_digit = i;
    while (i < part.size() && static_cast<unsigned>(DigitValue(part[i])) < base) {
        accumulated = accumulated * base + static_cast<unsigned>(DigitValue(part[i]));
        if (accumulated > kMax) {
            saturated = true;
            accumulated = kMax;
        }
        ++i;
    }
    if (i == first_digit || i != part.size()) return false;
    if (saturated) {
        value = static_cast<std::uint32_t>(kMax);
    } else {
        value = static_cast<std::uint32_t>(accumulated);
        if (negative) value = static_cast<std::uint32_t>(0u - value);
    }
    return true;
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

bool ParseMac(std::string text, std::uint8_t* mac) {
    std::string_view rest = text;
    for (std::size_t part = 0; part < MAC_SIZE; ++part) {
        std::uint32_t value = 0;
        if (!ReadNumber(SplitPart(rest, ':'), 16, value)) return false;
        mac[part] = static_cast<std::uint8_t>(value & 0xFF);
    }
    return true;
}

WireIp ParseIp(std::string text) {
    std::string_view rest = text;
    std::array<std::uint8_t, IPV4_SIZE> bytes{};
    for (auto& byte : bytes) {
        std::uint32_t value = 0;
        if (!ReadNumber(SplitPart(rest, '.'), 10, value)) return 0;
        byte = static_cast<std::uint8_t>(value & 0xFF);
    }
    WireIp address = 0;
    std::memcpy(&address, bytes.data(), bytes.size());
    return address;
}

std::optional<MacBytes> ReadStrictMac(std::string_view text) {
    if (text.size() != 3 * MAC_SIZE - 1) return std::nullopt;
    MacBytes mac{};
    for (std::size_t i = 0; i < MAC_SIZE; ++i) {
        const int high = DigitValue(text[3 * i]);
        const int low = DigitValue(text[3 * i + 1]);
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
        if ((part + 1 < IPV4_SIZE) == (dot == std::string_view::npos)) return std::nullopt;
        const std::string_view digits = rest.substr(0, dot);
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
