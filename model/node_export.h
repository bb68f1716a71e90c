// Devices as CSV and JSON, the same for the window's "Save list as..." and
// plim-discover's list --csv/--json, and the writing of such a file.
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

// Writes `contents` to `path` through a temporary file in the same folder
// that is renamed over `path` once written completely, so that `path` is
// either left as it was or holds all of `contents`. Empty when it worked,
// else what went wrong, in words for the user.
std::string WriteFileWhole(const std::string& path, const std::string& contents);

}  // namespace plim
