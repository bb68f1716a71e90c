// Devices as CSV and JSON, the same for the window's "Save list as..." and
// plim-discover's list --csv/--json. (Such a file is written whole with
// WriteFileWhole of discovery/platform.h.)
#pragma once

#include <string>
#include <vector>

#include "model/node_info.h"

namespace plim {

// A host name's bytes as UTF-8 text: bytes above 0x7F are Latin-1
// characters, as in the window.
std::string HostAsUtf8(const std::string& host);

// One line a device: mac, ip, mask, gate, config_ip, host, under a heading
// line; lines end in \n.
std::string FormatCsv(const std::vector<NodeInfo>& nodes);
std::string RecordsAsCsv(const std::vector<NodeRecord>& nodes);
// An array with one object a device, the same fields.
std::string FormatJson(const std::vector<NodeInfo>& nodes);
std::string RecordsAsJson(const std::vector<NodeRecord>& nodes);

}  // namespace plim
