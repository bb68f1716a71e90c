/*
 * Keeps simulated devices as ready-made reply telegrams, filled from a text file, by counting, or
 * both. LoadFile and Generate build a zeroed telegram field by field and hand it to Add, which
 * refuses a MAC already present. The vector holds the telegrams in the order they were added, and
 * the map leads from a MAC to its position there, so positions must not change once given out.
 * ApplySet later rewrites fields of a stored telegram in place, which the next reader of Replies()
 * sees.
 */
#include "tools/devsim/devices.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "discovery/address_text.h"

namespace plim::devsim {
namespace {

// Packs the MAC into one integer, first byte highest, so that different MACs give different keys:
// 02:00:00:00:00:01 becomes 0x020000000001.
std::uint64_t MacKey(const std::uint8_t* mac) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < MAC_SIZE; ++i) key = key << 8 | mac[i];
    return key;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The forms that plim-discover and the setup window accept.
bool ReadMac(const std::string& text, std::uint8_t* mac) {
    // `mac` needs room for MAC_SIZE bytes and is left as it was when the text is refused.
    const auto bytes = ReadStrictMac(text);
    if (bytes) std::copy(bytes->begin(), bytes->end(), mac);
    return bytes.has_value();
}

bool ReadIp(const std::string& text, std::uint8_t* field) {
    const auto address = ReadStrictIp(text);
    if (address) std::memcpy(field, &*address, IPV4_SIZE);  // wire order
    return address.has_value();
}

// Reads two digits a byte, high half first: "0000002a" gives 00 00 00 2a. The length check comes
// first, so the indexing below stays inside the text. A bad digit may leave `tag` half written;
// LoadFile then drops the whole telegram.
bool ReadTag(const std::string& text, std::uint8_t* tag) {
    if (text.size() != 2 * TAG_SIZE) return false;
    for (std::size_t i = 0; i < TAG_SIZE; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        tag[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

}  // namespace

bool DeviceSet::Add(const TelegramBytes& reply, std::string& error) {
    const auto key = MacKey(reply.data() + MAC_OFFSET);
    // The position stored is the size before the push below, which is where the reply will land. A
    // known MAC leaves map and vector unchanged.
    if (!m_by_mac.emplace(key, m_replies.size()).second) {
        error = "two devices with the same MAC";
        return false;
    }
    m_replies.push_back(reply);
    return true;
}

// Stops at the first bad line; devices from the lines before it stay in the set.
bool DeviceSet::LoadFile(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open device file " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // Cutting the comment off first makes a line with nothing but a comment count as empty.
        if (const auto comment = line.find('#'); comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.empty()) continue;

        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (fields.size() < 6 || fields.size() > 7) {
            error = where + "expected MAC IP MASK GATE CONFIG_IP HOST [TAG]";
            return false;
        }
        // Zeroed, so a missing TAG stays 0 and a short host name is padded with zero bytes.
        TelegramBytes reply{};
        reply[TYPE_OFFSET] = TELE_REPLY;
        if (!ReadMac(fields[0], reply.data() + MAC_OFFSET)) {
            error = where + "bad MAC '" + fields[0] + "' (want xx:xx:xx:xx:xx:xx)";
            return false;
        }
        // In the order of the columns IP MASK GATE CONFIG_IP, fields 1 to 4.
        const std::size_t offsets[] = {IP_OFFSET, MASK_OFFSET, GATE_OFFSET, CONFIG_IP_OFFSET};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!ReadIp(fields[1 + i], reply.data() + offsets[i])) {
                error = where + "bad IPv4 address '" + fields[1 + i] + "'";
                return false;
            }
        }
        const std::string host = fields[5] == "-" ? std::string() : fields[5];
        if (host.size() > HOST_SIZE) {
            error = where + "host name longer than 16 bytes";
            return false;
        }
        std::memcpy(reply.data() + HOST_OFFSET, host.data(), host.size());
        if (fields.size() == 7 && !ReadTag(fields[6], reply.data() + TAG_OFFSET)) {
            error = where + "bad TAG '" + fields[6] + "' (want 8 hex digits)";
            return false;
        }
        if (!Add(reply, error)) {
            error.insert(0, where);
            return false;
        }
    }
    return true;
}

bool DeviceSet::Generate(std::size_t count, std::string& error) {
    // 198.18.1.0 up to the end of 198.19.255.255.
    constexpr std::uint32_t FIRST_IP = 0xC6120100u;
    constexpr std::uint32_t LAST_IP = 0xC613FFFFu;
    // Room for 0xC613FFFF - 0xC6120100 + 1 = 130816 addresses.
    if (count > LAST_IP - FIRST_IP + 1) {
        error = "too many devices to generate";
        return false;
    }
    // Serials go on after the devices already present, while addresses start afresh: after three
    // devices from a file, the first generated one is 02:00:00:00:00:04, dev00004, at 198.18.1.0.
    const std::size_t first_serial = m_replies.size() + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const auto serial = static_cast<std::uint32_t>(first_serial + i);
        TelegramBytes reply{};
        reply[TYPE_OFFSET] = TELE_REPLY;
        const std::uint8_t mac[MAC_SIZE] = {0x02, 0x00, 0x00, static_cast<std::uint8_t>(serial >> 16),
                                            static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial)};
        std::memcpy(reply.data() + MAC_OFFSET, mac, MAC_SIZE);
        const std::uint32_t ip = htonl(FIRST_IP + static_cast<std::uint32_t>(i));
        const std::uint32_t mask = htonl(0xFFFE0000u);  // 255.254.0.0
        const std::uint32_t gate = htonl(0xC6120001u);  // 198.18.0.1
        std::memcpy(reply.data() + IP_OFFSET, &ip, IPV4_SIZE);
        std::memcpy(reply.data() + MASK_OFFSET, &mask, IPV4_SIZE);
        std::memcpy(reply.data() + GATE_OFFSET, &gate, IPV4_SIZE);
        std::memcpy(reply.data() + CONFIG_IP_OFFSET, &ip, IPV4_SIZE);
        char host[HOST_SIZE + 1];
        std::snprintf(host, sizeof host, "dev%05u", static_cast<unsigned>(serial));
        std::memcpy(reply.data() + HOST_OFFSET, host, std::strlen(host));
        // Fails when a device file already used one of the generated MACs.
        if (!Add(reply, error)) return false;
    }
    return true;
}

bool DeviceSet::Knows(const TelegramBytes& telegram) const {
    return m_by_mac.count(MacKey(telegram.data() + MAC_OFFSET)) != 0;
}

bool DeviceSet::ApplySet(const TelegramBytes& set, bool adopt_config_ip) {
    const auto found = m_by_mac.find(MacKey(set.data() + MAC_OFFSET));
    if (found == m_by_mac.end()) return false;
    TelegramBytes& reply = m_replies[found->second];
    // All HOST_SIZE bytes are copied, zeros included, so nothing of a longer old name remains.
    std::memcpy(reply.data() + HOST_OFFSET, set.data() + HOST_OFFSET, HOST_SIZE);
    std::memcpy(reply.data() + MASK_OFFSET, set.data() + MASK_OFFSET, IPV4_SIZE);
    std::memcpy(reply.data() + GATE_OFFSET, set.data() + GATE_OFFSET, IPV4_SIZE);
    std::memcpy(reply.data() + CONFIG_IP_OFFSET, set.data() + CONFIG_IP_OFFSET, IPV4_SIZE);
    if (adopt_config_ip) std::memcpy(reply.data() + IP_OFFSET, set.data() + CONFIG_IP_OFFSET, IPV4_SIZE);
    return true;
}

}  // namespace plim::devsim
