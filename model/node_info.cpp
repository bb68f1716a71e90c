#include "model/node_info.h"

#include <algorithm>
#include <cstddef>

#include "discovery/address_text.h"

namespace plim {
namespace {
DiscoveryTelegram View(const TelegramBytes& reply) { return DiscoveryTelegram(reply); }
}  // namespace

NodeInfo::NodeInfo(const TelegramBytes& reply, unsigned arrival_interface, std::time_t arrival_time)
    : telegram(reply),
      interface_index(arrival_interface),
      arrived(arrival_time),
      host(View(reply).Host()),
      mac(FormatMac(View(reply).Mac())),
      ip(FormatIp(View(reply).Ip())),
      mask(FormatIp(View(reply).Mask())),
      gate(FormatIp(View(reply).Gate())),
      config_ip(FormatIp(View(reply).ConfigIp())) {}

bool SameSettings(const NodeInfo& a, const NodeInfo& b) {
    // IP, mask, gateway and configured IP follow each other to the end.
    const auto settings = static_cast<std::ptrdiff_t>(IP_OFFSET);
    return a.host == b.host && std::equal(a.telegram.begin() + settings, a.telegram.end(), b.telegram.begin() + settings);
}

}  // namespace plim
