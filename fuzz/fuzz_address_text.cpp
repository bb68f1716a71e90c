// Any text typed into an address field. ParseIp and ParseMac must agree with
// an independent reading built on the C library's strtoull, and ParseMac must
// write only the bytes of the parts that it read, never past the sixth.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "fuzz/fuzz_check.h"

namespace {

// The parts of `text` split at every `separator`, then empty parts for ever.
std::vector<std::string> Parts(const std::string& text, char separator, std::size_t wanted) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    parts.resize(std::max(parts.size(), wanted));
    return parts;
}

// One part as an unsigned 32-bit number the way strtoul reads it where
// unsigned long has 32 bits; empty when the part is not accepted.
std::optional<std::uint8_t> ReferenceByte(const std::string& part, int base) {
    const char* begin = part.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long read = std::strtoull(begin, &end, base);
    const bool out_of_range = errno == ERANGE;
    // No digit, or anything after the digits (including an embedded NUL byte).
    if (end == begin || end != begin + part.size()) return std::nullopt;
    const char* first = begin;
    while (*first == ' ' || (*first >= '\t' && *first <= '\r')) ++first;
    const bool negative = *first == '-';
    const unsigned long long magnitude = negative ? 0ull - read : read;
    std::uint32_t value = 0;
    if (out_of_range || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        value = std::numeric_limits<std::uint32_t>::max();
    } else {
        value = static_cast<std::uint32_t>(magnitude);
        if (negative) value = 0u - value;
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

plim::WireIp ReferenceIp(const std::string& text) {
    const auto parts = Parts(text, '.', 4);
    std::uint8_t bytes[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = ReferenceByte(parts[i], 10);
        if (!byte) return 0;
        bytes[i] = *byte;
    }
    plim::WireIp value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const plim::WireIp ip = plim::ParseIp(text);
    FUZZ_CHECK(ip == ReferenceIp(text));
    FUZZ_CHECK(plim::ParseIp(text) == ip);
    if (ip != 0) FUZZ_CHECK(plim::ParseIp(plim::FormatIp(ip)) == ip);

    // Exactly six bytes on the heap, so that a write past them is caught.
    constexpr std::uint8_t kBefore[plim::MAC_SIZE] = {0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69};
    const auto mac = std::make_unique<std::uint8_t[]>(plim::MAC_SIZE);
    std::memcpy(mac.get(), kBefore, plim::MAC_SIZE);
    const bool parsed = plim::ParseMac(text, mac.get());

    const auto parts = Parts(text, ':', plim::MAC_SIZE);
    std::size_t read = 0;
    while (read < plim::MAC_SIZE) {
        const auto byte = ReferenceByte(parts[read], 16);
        if (!byte) break;
        FUZZ_CHECK(mac[read] == *byte);
        ++read;
    }
    FUZZ_CHECK(parsed == (read == plim::MAC_SIZE));
    for (std::size_t i = read; i < plim::MAC_SIZE; ++i) FUZZ_CHECK(mac[i] == kBefore[i]);

    if (parsed) {
        const std::string shown = plim::FormatMac(std::span<const std::uint8_t, plim::MAC_SIZE>(mac.get(), 6));
        std::uint8_t again[plim::MAC_SIZE] = {};
        FUZZ_CHECK(plim::ParseMac(shown, again));
        FUZZ_CHECK(std::memcmp(again, mac.get(), plim::MAC_SIZE) == 0);
    }
    return 0;
}
