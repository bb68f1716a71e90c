// plim-discover apply's words: reading the plan file, what the plan changes
// before anything is sent, the report afterwards, and the exit status.
#pragma once

#include <optional>
#include <string>

#include "model/commission_report.h"
#include "model/planned_change.h"

namespace plim::cli {

// The plan as a table, a line a device in the file's order, what changes
// ("IP 198.18.0.11 → 198.18.0.51, Host press-1 → press-9") or why nothing
// does, each problem below its device; the wrong lines; then the counts.
// Host names as VisibleHost shows them.
std::string FormatPreview(const Plan& plan);
// The same for scripts: {"may_send", "wrong_lines": [{"line", "column",
// "text"}], "devices": [{"mac", "line", "host", "action": "send",
// "unchanged" or "not_found", "set": {...} or null, "problems": [{"kind",
// "blocks", "text"}]}]}.
std::string PreviewAsJson(const Plan& plan);

// What became of each device, a line each, then ReportSummary. (--json
// prints ReportAsJson.)
std::string FormatReport(const CommissionReport& report);

// apply's status: the first that holds of EXIT_PLAN_WRONG (the plan is
// blocked: nothing was sent), EXIT_NETWORK (no telegram could be sent),
// EXIT_NOT_CONFIRMED (a device sent to does not show its values, or was not
// sent to after all), EXIT_DROPPED (devices were not found while replies to
// the search were lost: they may be among them), EXIT_NOT_FOUND, else
// EXIT_OK. Without a report (a dry run) only the plan's and the search's.
int ApplyExitStatus(const Plan& plan, const CommissionReport* report, bool search_lost_replies);

}  // namespace plim::cli
