// plim-discover's output: the devices that answered, as a table, JSON or CSV.
#pragma once

#include <string>
#include <vector>

#include "discovery/pending_replies.h"
#include "discovery/telegram.h"
#include "tools/discover/command_line.h"
#include "model/node_export.h"
#include "model/node_info.h"

namespace plim::cli {

// One record per device (by MAC), the latest of its replies in arrival
// order, sorted by MAC text.
std::vector<NodeInfo> LatestByMac(const std::vector<TelegramBytes>& replies);

// Host names as VisibleHost shows them: no control character reaches the
// terminal.
std::string FormatTable(const std::vector<NodeInfo>& nodes);
// CSV (for scripts: plain UTF-8, commas) and JSON as the window saves them.
using plim::FormatCsv;
using plim::FormatJson;
using plim::HostAsUtf8;
using plim::VisibleHost;
std::string FormatNodes(const std::vector<NodeInfo>& nodes, OutputFormat format);

// What was lost, for standard error; empty when nothing was.
std::string DropsMessage(const DropCounts& dropped);

}  // namespace plim::cli
