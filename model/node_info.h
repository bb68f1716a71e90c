// One device's latest reply, decoded once and never changed afterwards.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "discovery/telegram.h"

namespace plim {

struct NodeInfo {
    explicit NodeInfo(const TelegramBytes& reply, unsigned arrival_interface = 0, std::time_t arrival_time = 0);

    const TelegramBytes telegram;  // the stored reply, all 43 bytes
    // The card the reply arrived on, 0 when not known: a set telegram for
    // the device goes out there.
    const unsigned interface_index;
    // When the reply came (wall clock), 0 when not known.
    const std::time_t arrived;
    // Texts as 8-bit strings; host holds the received bytes unconverted.
    const std::string host;
    const std::string mac;
    const std::string ip;
    const std::string mask;
    const std::string gate;
    const std::string config_ip;
};

// Records are shared by the node table and every setup editor opened for
// them; a record goes once neither refers to it any more.
using NodeRecord = std::shared_ptr<const NodeInfo>;

// Whether two replies carry the same settings: host name, IP, mask, gateway
// and configured IP (MACs aside). The tag, which the device fills as it
// pleases, and the bytes after the host name's end are not looked at.
bool SameSettings(const NodeInfo& a, const NodeInfo& b);

}  // namespace plim
