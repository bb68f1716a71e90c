/*
 * Lays out reply telegrams in a zeroed buffer at fixed offsets, and reads dotted addresses for
 * comparison or as fields.
 */
#include "tests/support/reply_bytes.h"

#include <algorithm>
#include <charconv>

namespace plim::test {

TelegramBytes ReplyBytes(const ReplyFields& fields) {
    TelegramBytes bytes{};
    bytes[0] = fields.type;
    // The shifts are 24, 16, 8 and 0: tag 0x01020304 goes out as 01 02 03 04.
    for (std::size_t i = 0; i < 4; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fields.tag >> (24 - 8 * i));
    // A host of 16 or more bytes fills the field with no closing zero.
    std::copy_n(fields.host.begin(), std::min<std::size_t>(fields.host.size(), 16), bytes.begin() + 5);
    std::copy(fields.mac.begin(), fields.mac.end(), bytes.begin() + 21);
    std::copy(fields.ip.begin(), fields.ip.end(), bytes.begin() + 27);
    std::copy(fields.mask.begin(), fields.mask.end(), bytes.begin() + 31);
    std::copy(fields.gate.begin(), fields.gate.end(), bytes.begin() + 35);
    std::copy(fields.config_ip.begin(), fields.config_ip.end(), bytes.begin() + 39);
    return bytes;
}

Ipv4Address Ipv4(std::string_view dotted) {
    Ipv4Address bytes{};
    const char* at = dotted.data();
    const char* const end = dotted.data() + dotted.size();
    for (std::uint8_t& byte : bytes) {
        // Parsing stops at the dot. A missing number, or one above 255, leaves its byte zero:
        // "198.18" gives 198.18.0.0.
        at = std::from_chars(at, end, byte).ptr;
        if (at != end) ++at;  // the dot
    }
    return bytes;
}

TelegramBytes MarkedReply(std::uint32_t mark) { return ReplyBytes({.tag = mark}); }

}  // namespace plim::test
