#include "tools/flood/hostile_traffic.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace plim::flood {
namespace {

void PutIp(TelegramBytes& bytes, std::size_t offset, std::array<std::uint8_t, 4> address) {
    std::memcpy(bytes.data() + offset, address.data(), address.size());
}

// Host fields, 16 bytes each; the device index goes into the last bytes so
// that every device's name differs.
std::array<std::uint8_t, HOST_SIZE> HostField(std::size_t index) {
    // Zero-filled first: a text of 14 bytes leaves bytes 14 and 15 zero unless the case sets them.
    std::array<std::uint8_t, HOST_SIZE> host{};
    auto put = [&host](std::string_view text) {
        std::memcpy(host.data(), text.data(), std::min(text.size(), host.size()));
    };
    const auto low = static_cast<std::uint8_t>(index & 0xFF);
    switch (index % 10) {
        case 0: {
            char plain[HOST_SIZE + 1];
            std::snprintf(plain, sizeof plain, "dev-%05zu", index);
            put(plain);
            break;
        }
        case 1: put(std::string_view("ctl\x01\x02\t\n\r\x1b\x7f\x08\x0b\x0c\x1f", 14)); host[15] = low | 1; break;
        case 2:
            for (std::size_t i = 0; i < host.size(); ++i) host[i] = static_cast<std::uint8_t>(0x80 + i * 8 + (index % 8));
            break;
        case 3: put("ABCDEFGHIJKLMN"); host[14] = 'a' + index % 26; host[15] = 'a' + (index / 26) % 26; break;
        case 4: put("\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xed\xa0\x80"); host[15] = 0x80 | low; break;
        case 5: put("h\xc3\xa4\xc3\x9f" "lich-\xe5\x90\x8d"); host[13] = '0' + index % 10; break;
        case 6: break;  // empty name
        case 7: put(std::string_view("ab\0behind-zero", 14)); host[15] = low | 1; break;
        // Setting the lowest bit keeps the last byte from being zero: index 768 has the low byte
        // 0, which becomes 1, so the field stays without a terminator.
        case 8: host.fill(0xFF); host[15] = low | 1; break;
        case 9: put("%s%n%x$(reboot)`"); host[15] = low | 1; break;
    }
    return host;
}

}  // namespace

Datagram RandomJunk(std::mt19937_64& random, std::size_t max_length) {
    std::uniform_int_distribution<std::size_t> length(0, max_length);
    Datagram datagram(length(random));
    for (auto& byte : datagram) byte = static_cast<std::uint8_t>(random());
    // Only the full length makes the type matter; shorter junk may keep TELE_REPLY, as its size
    // already rules it out.
    if (datagram.size() >= TELEGRAM_SIZE && datagram[TYPE_OFFSET] == TELE_REPLY) datagram[TYPE_OFFSET] = 0x81;
    return datagram;
}

TelegramBytes DeviceReply(std::size_t index) {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    const std::uint32_t tag = 0x5EED0000u + static_cast<std::uint32_t>(index);
    std::memcpy(bytes.data() + TAG_OFFSET, &tag, TAG_SIZE);
    const auto host = HostField(index);
    std::memcpy(bytes.data() + HOST_OFFSET, host.data(), host.size());
    // Index 300 gives hi 1 and lo 44: MAC 02:F1:00:00:01:2C and IP 198.18.3.44. MACs repeat from
    // index 65536 on, IP addresses after 512 devices.
    const auto hi = static_cast<std::uint8_t>(index >> 8);
    const auto lo = static_cast<std::uint8_t>(index & 0xFF);
    const std::array<std::uint8_t, MAC_SIZE> mac = {0x02, 0xF1, 0x00, 0x00, hi, lo};
    std::memcpy(bytes.data() + MAC_OFFSET, mac.data(), mac.size());
    const auto subnet = static_cast<std::uint8_t>(2 + (hi & 1));
    PutIp(bytes, IP_OFFSET, {198, 18, subnet, lo});
    PutIp(bytes, MASK_OFFSET, {255, 255, 254, 0});
    PutIp(bytes, GATE_OFFSET, {198, 18, 2, 1});
    PutIp(bytes, CONFIG_IP_OFFSET, {198, 19, subnet, lo});
    return bytes;
}

TelegramBytes ForgedReply(std::uint32_t number) {
    TelegramBytes bytes = DeviceReply(number & 0xFFFF);
    const std::array<std::uint8_t, MAC_SIZE> mac = {0x02,
                                                    0xF2,
                                                    static_cast<std::uint8_t>(number >> 24),
                                                    static_cast<std::uint8_t>(number >> 16),
                                                    static_cast<std::uint8_t>(number >> 8),
                                                    static_cast<std::uint8_t>(number)};
    std::memcpy(bytes.data() + MAC_OFFSET, mac.data(), mac.size());
    return bytes;
}

std::vector<Datagram> Decoys(std::size_t index) {
    auto decoy = [index](std::uint8_t type, std::size_t length) {
        TelegramBytes bytes = DeviceReply(index);
        bytes[TYPE_OFFSET] = type;
        // Sets decoys apart from the real device of the same index, so one that is wrongly
        // accepted shows up under a MAC of its own.
        bytes[MAC_OFFSET + 1] = 0xDE;
        Datagram datagram(bytes.begin(), bytes.end());
        // Cuts the reply when length is below TELEGRAM_SIZE, else fills up with 0x01 bytes.
        datagram.resize(length, 0x01);
        return datagram;
    };
    const TelegramBytes query = QueryTelegram();
    return {
        Datagram(query.begin(), query.end()),  // an echoed query
        decoy(TELE_SET, TELEGRAM_SIZE),        // an echoed set telegram
        decoy(TELE_REPLY, TELEGRAM_SIZE - 1),  // one byte short
        decoy(3, TELEGRAM_SIZE),
        decoy(0xFF, 200),
        decoy(TELE_QUERY, 1500),
    };
}

}  // namespace plim::flood
