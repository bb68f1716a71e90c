/*
 * Puts the flags of a table row into translated sentences, adding the numbers and times the flags
 * themselves don't carry. ExplainFlags takes addresses from the node, counts from the node list
 * and the search's start from the caller, and TimeOfDay formats both times.
 */
#include "model/device_flags.h"

#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "model/node_list.h"
#include "model/translatable.h"

namespace plim {

std::string TimeOfDay(std::time_t wall) {
    const std::tm local = LocalTime(wall);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The order of the tests is the order of the texts and differs from that of the bits: a MAC
// conflict, the highest bit, comes before a duplicate IP, the lowest. No flags give an empty list.
std::vector<std::string> ExplainFlags(const NodeList& nodes, const NodeInfo& node, unsigned flags,
                                      const SearchTimes& times) {
    const DiscoveryTelegram telegram(node.telegram);
    std::vector<std::string> texts;
    if (flags & FLAG_NOT_ANSWERING) {
        // An arrival time of 0 stands for no known answer and shows as "?".
        const std::string last = node.arrived != 0 ? TimeOfDay(node.arrived) : std::string("?");
        texts.push_back(times.searched
                            ? FilledIn(TranslatedNow("Did not answer the search at %s; last answer %s"),
                                       {TimeOfDay(*times.searched), last})
                            : FilledIn(TranslatedNow("Did not answer the last search; last answer %s"), {last}));
    }
    if (flags & FLAG_MAC_CONFLICT) {
        // The count includes this device's own settings, so 3 gives 2 others. The flag must match
        // the list as it is now: a count of 0 would wrap round to a huge number.
        const std::size_t others = nodes.MacSettings(node.mac) - 1;
        texts.push_back(FilledIn(TranslatedNowPlural("Another device answers with MAC %1$s too, with other settings",
                                                     "%2$s other devices answer with MAC %1$s too, with other settings",
                                                     others),
                                 {node.mac, std::to_string(others)}));
    }
    if (flags & FLAG_DUPLICATE_IP) {
        const std::size_t others = nodes.DevicesWithIp(telegram.Ip()) - 1;
        texts.push_back(FilledIn(TranslatedNowPlural("IP %1$s is used by another device too",
                                                     "IP %1$s is used by %2$s other devices too", others),
                                 {node.ip, std::to_string(others)}));
    }
    if (flags & FLAG_OUTSIDE_SUBNETS) {
        texts.push_back(FilledIn(TranslatedNow("IP %s is in no subnet of this computer's cards: reachable only by "
                                               "broadcast (its web page won't open)"),
                                 {node.ip}));
    }
    if (flags & FLAG_CONFIG_IP_DIFFERS) {
        texts.push_back(FilledIn(TranslatedNow("Configured IP %s takes effect after a restart"), {node.config_ip}));
    }
    return texts;
}

}  // namespace plim
