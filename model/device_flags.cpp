/*
 * Remembers the last applied IP of each MAC and, beside it, how many MACs hold each IP, so the two
 * maps must change together. Apply moves a device from its old IP's count to the new one; Of reads
 * the counts and the subnets to set the bits, and Explain turns those bits into texts. A reply
 * counts only once it has been applied, so Apply comes before asking for its flags.
 */
#include "model/device_flags.h"

#include <algorithm>

#include "discovery/address_text.h"
#include "model/translatable.h"

namespace plim {
namespace {

// The first MAC byte ends up highest: 00:11:22:33:44:55 gives 0x001122334455.
std::uint64_t MacKey(const DiscoveryTelegram& telegram) {
    std::uint64_t key = 0;
    for (const std::uint8_t byte : telegram.Mac()) key = key << 8 | byte;
    return key;
}

}  // namespace

void DeviceFlags::Apply(const TelegramBytes& reply) {
    const DiscoveryTelegram telegram(reply);
    const WireIp ip = telegram.Ip();
    const auto [known, added] = m_ip_of_mac.try_emplace(MacKey(telegram), ip);
    if (!added) {
        // A repeated reply with the same IP must not count its device twice.
        if (known->second == ip) return;
        const auto old = m_devices_with_ip.find(known->second);
        // An IP whose count falls to 0 leaves the map, so the map holds only IPs in use.
        if (old != m_devices_with_ip.end() && --old->second == 0) m_devices_with_ip.erase(old);
        known->second = ip;
    }
    ++m_devices_with_ip[ip];
}

std::size_t DeviceFlags::DevicesWithIp(WireIp ip) const {
    const auto found = m_devices_with_ip.find(ip);
    return found == m_devices_with_ip.end() ? 0 : found->second;
}

bool DeviceFlags::InLocalSubnet(WireIp ip) const {
    // With no subnets set this is false for every IP.
    return std::any_of(m_subnets.begin(), m_subnets.end(),
                       [ip](const Subnet& subnet) { return (ip & subnet.mask) == (subnet.address & subnet.mask); });
}

unsigned DeviceFlags::Of(const TelegramBytes& reply) const {
    const DiscoveryTelegram telegram(reply);
    unsigned flags = FLAG_NONE;
    if (DevicesWithIp(telegram.Ip()) > 1) flags |= FLAG_DUPLICATE_IP;
    if (!InLocalSubnet(telegram.Ip())) flags |= FLAG_OUTSIDE_SUBNETS;
    if (telegram.ConfigIp() != telegram.Ip()) flags |= FLAG_CONFIG_IP_DIFFERS;
    return flags;
}

std::vector<std::string> DeviceFlags::Explain(const TelegramBytes& reply) const {
    const DiscoveryTelegram telegram(reply);
    const std::string ip = FormatIp(telegram.Ip());
    const unsigned flags = Of(reply);
    std::vector<std::string> texts;
    if (flags & FLAG_DUPLICATE_IP) {
        // The flag means a count of at least 2, so this is at least 1.
        const std::size_t others = DevicesWithIp(telegram.Ip()) - 1;
        texts.push_back(FilledIn(TranslatedNowPlural("IP %1$s is used by another device too",
                                                     "IP %1$s is used by %2$s other devices too", others),
                                 {ip, std::to_string(others)}));
    }
    if (flags & FLAG_OUTSIDE_SUBNETS) {
        texts.push_back(FilledIn(TranslatedNow("IP %s is in no subnet of this computer's cards: reachable only by "
                                               "broadcast (its web page won't open)"),
                                 {ip}));
    }
    if (flags & FLAG_CONFIG_IP_DIFFERS) {
        texts.push_back(
            FilledIn(TranslatedNow("Configured IP %s takes effect after a restart"), {FormatIp(telegram.ConfigIp())}));
    }
    return texts;
}

}  // namespace plim
