/*
 * Moves fields in and out of a telegram's raw bytes by memcpy, since at unaligned offsets a typed
 * pointer would be undefined behaviour, and cuts an accepted datagram down to one stored telegram.
 */
#include "discovery/telegram.h"

#include <algorithm>
#include <cstring>

namespace plim {

std::string DiscoveryTelegram::Host() const {
    const auto* first = m_bytes.data() + HOST_OFFSET;
    const auto* last = std::find(first, first + HOST_SIZE, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(first), static_cast<std::size_t>(last - first));
}

void DiscoveryTelegram::SetHost(std::string_view name) {
    auto* field = m_bytes.data() + HOST_OFFSET;
    // Clearing first keeps the tail of a longer old name from showing behind a shorter one.
    std::memset(field, 0, HOST_SIZE);
    std::memcpy(field, name.data(), std::min(name.size(), HOST_SIZE - 1));
}

WireIp DiscoveryTelegram::ReadIp(std::size_t offset) const {
    WireIp value = 0;
    std::memcpy(&value, m_bytes.data() + offset, IPV4_SIZE);
    return value;
}

void DiscoveryTelegram::WriteIp(std::size_t offset, WireIp value) {
    std::memcpy(m_bytes.data() + offset, &value, IPV4_SIZE);
}

std::optional<TelegramBytes> AcceptReply(std::span<const std::uint8_t> datagram) {
    // The length is tested first, so an empty datagram is never indexed.
    if (datagram.size() < TELEGRAM_SIZE || datagram[TYPE_OFFSET] != TELE_REPLY) return std::nullopt;
    TelegramBytes block;
    std::copy_n(datagram.begin(), TELEGRAM_SIZE, block.begin());
    return block;
}

}  // namespace plim
