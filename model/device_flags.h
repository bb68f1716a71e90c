// The classic faults of a device network that the table shows on a row: two
// devices with one IP address, two senders answering with one MAC, an
// address outside every subnet of this computer, a configured address not
// yet in use, and a listed device that did not answer the last search. The node list keeps what they need
// (NodeList::RowFlags); these are their words.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace plim {

class NodeList;
struct NodeInfo;

enum DeviceFlag : unsigned {
    FLAG_NONE = 0,
    FLAG_DUPLICATE_IP = 1u << 0,       // another device answers with the same IP
    FLAG_OUTSIDE_SUBNETS = 1u << 1,    // its IP is in no subnet of this computer's cards
    FLAG_CONFIG_IP_DIFFERS = 1u << 2,  // configured IP is not the IP in use
    FLAG_NOT_ANSWERING = 1u << 3,      // listed, but no answer came in the last search
    FLAG_MAC_CONFLICT = 1u << 4,       // two senders answer with its MAC, with different settings
};

// When the last search started, for a device that did not answer it.
struct SearchTimes {
    std::optional<std::time_t> searched;
};

// The flags of `node` (its row's, `flags`) in plain words, one text each,
// most serious first.
std::vector<std::string> ExplainFlags(const NodeList& nodes, const NodeInfo& node, unsigned flags,
                                      const SearchTimes& times);

// "10:42:13", local time.
std::string TimeOfDay(std::time_t wall);

}  // namespace plim
