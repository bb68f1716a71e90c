// Any text typed into an address field. ReadStrictIp must accept exactly
// what the C library's inet_pton accepts (four numbers 0-255, no leading
// zeros) with the same bytes, ReadStrictMac exactly six pairs of hex digits
// joined by ':', and whatever they accept must format back to the text.
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "discovery/address_text.h"
#include "fuzz/fuzz_check.h"

namespace {

// inet_pton reads a C string: a NUL byte would end the text early.
bool ReferenceIp(const std::string& text, plim::WireIp& value) {
    in_addr address{};
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    value = address.s_addr;  // network order: the bytes as on the wire
    return true;
}

bool HasMacShape(const std::string& text) {
    if (text.size() != 3 * plim::MAC_SIZE - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i % 3 == 2 ? c != ':' : std::isxdigit(c) == 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto ip = plim::ReadStrictIp(text);
    plim::WireIp expected = 0;
    FUZZ_CHECK(ip.has_value() == ReferenceIp(text, expected));
    if (ip) {
        FUZZ_CHECK(*ip == expected);
        FUZZ_CHECK(plim::FormatIp(*ip) == text);
    }

    const auto mac = plim::ReadStrictMac(text);
    FUZZ_CHECK(mac.has_value() == HasMacShape(text));
    if (mac) {
        for (std::size_t i = 0; i < plim::MAC_SIZE; ++i) {
            FUZZ_CHECK((*mac)[i] == std::strtoul(text.substr(3 * i, 2).c_str(), nullptr, 16));
        }
        std::string upper = text;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
        FUZZ_CHECK(plim::FormatMac(*mac) == upper);
    }
    return 0;
}
