/*
 * Builds, from a device index and a wave alone, the reply telegram a simulated device sends and
 * the texts that stand for the same device in a table row. Both derive their addresses from the
 * same index bytes and wave helpers, so a change to one encoding must be made in the other too.
 * The MAC carries the low 24 bits of the index, which lets a row's MAC be turned back into its
 * index.
 */
#include "bench/fleet.h"

#include <cstdio>
#include <cstring>

namespace plim::bench {
namespace {

constexpr unsigned char MAC_PREFIX[3] = {0x02, 0x50, 0x4C};  // locally administered

// Against the first wave, the second changes only the address and the third only the gateway.
unsigned char IpSecondByte(Wave wave) { return wave == Wave::SECOND ? 19 : 18; }
unsigned char GateLastByte(Wave wave) { return wave == Wave::THIRD ? 2 : 1; }

void PutIp(TelegramBytes& bytes, std::size_t offset, unsigned char a, unsigned char b, unsigned char c,
           unsigned char d) {
    bytes[offset] = a;
    bytes[offset + 1] = b;
    bytes[offset + 2] = c;
    bytes[offset + 3] = d;
}

std::string Hex2(unsigned value) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    return {HEX_DIGITS[(value >> 4) & 0xF], HEX_DIGITS[value & 0xF]};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

TelegramBytes DeviceReply(std::size_t index, Wave wave) {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    // Lowest byte first, unlike the MAC and IP below, which put the high byte first.
    for (std::size_t i = 0; i < TAG_SIZE; ++i) bytes[TAG_OFFSET + i] = static_cast<unsigned char>(index >> (8 * i));
    char host[HOST_SIZE + 1];
    std::snprintf(host, sizeof host, "plim-%05zu", index);
    // Copied without the terminator; the rest of the field stays zero from the initialisation.
    std::memcpy(bytes.data() + HOST_OFFSET, host, std::strlen(host));
    const auto high = static_cast<unsigned char>(index >> 8);
    const auto low = static_cast<unsigned char>(index);
    bytes[MAC_OFFSET] = MAC_PREFIX[0];
    bytes[MAC_OFFSET + 1] = MAC_PREFIX[1];
    bytes[MAC_OFFSET + 2] = MAC_PREFIX[2];
    bytes[MAC_OFFSET + 3] = static_cast<unsigned char>(index >> 16);
    bytes[MAC_OFFSET + 4] = high;
    bytes[MAC_OFFSET + 5] = low;
    PutIp(bytes, IP_OFFSET, 198, IpSecondByte(wave), high, low);
    PutIp(bytes, MASK_OFFSET, 255, 254, 0, 0);
    PutIp(bytes, GATE_OFFSET, 198, 18, 0, GateLastByte(wave));
    PutIp(bytes, CONFIG_IP_OFFSET, 198, 18, high, low);
    return bytes;
}

const std::string& RowTexts::Column(int column) const {
    switch (column) {
        case 0: return mac;
        case 1: return ip;
        case 2: return mask;
        case 3: return gate;
        default: return host;
    }
}

RowTexts DeviceTexts(std::size_t index, Wave wave) {
    const unsigned high = (index >> 8) & 0xFF;
    const unsigned low = index & 0xFF;
    RowTexts texts;
    texts.mac = "02:50:4C:" + Hex2(static_cast<unsigned>(index >> 16)) + ":" + Hex2(high) + ":" + Hex2(low);
    texts.ip = "198." + std::to_string(IpSecondByte(wave)) + "." + std::to_string(high) + "." + std::to_string(low);
    texts.mask = "255.254.0.0";
    texts.gate = "198.18.0." + std::to_string(GateLastByte(wave));
    char host[24];
    std::snprintf(host, sizeof host, "plim-%05zu", index);
    texts.host = host;
    return texts;
}

long DeviceIndexOfMac(const std::string& mac) {
    // The fixed length keeps the digit reads below in bounds; lower-case hex is refused.
    if (mac.size() != 17 || mac.compare(0, 9, "02:50:4C:") != 0) return -1;
    long index = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        const std::size_t at = 9 + 3 * part;
        const int high = HexDigit(mac[at]), low = HexDigit(mac[at + 1]);
        if (high < 0 || low < 0 || (part < 2 && mac[at + 2] != ':')) return -1;
        // 02:50:4C:01:11:70 builds up 1, 273, then 70000.
        index = (index << 8) | (high << 4) | low;
    }
    return index;
}

}  // namespace plim::bench
