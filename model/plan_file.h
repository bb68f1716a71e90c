// Reading a plan file: the devices, by MAC, and the values to give them.
//
// Two forms, told apart by their first character:
//   CSV   a heading line naming the columns, then one line a device. The
//         columns mac, ip, mask, gate and host (in any order, of any case;
//         only mac is needed): ip is the address to set. The window's saved
//         list has config_ip too: then config_ip is the address to set, and
//         ip, the address the device uses, is ignored, so that a saved list
//         edited in a spreadsheet and read back changes exactly what was
//         edited. A missing column or an empty cell keeps the device's value.
//         Separated by commas or semicolons (whichever the heading line
//         uses), lines ending in CRLF or LF, cells quoted as RFC 4180 has it
//         (a quote inside doubled, separators and line breaks inside quotes).
//         Blank lines are skipped.
//   JSON  an array of objects with the same names as keys and strings as
//         values, as the window and plim-discover --json write it; a key
//         left out, null or "" keeps the device's value. An object with
//         config_ip takes it as the address to set, and ignores ip.
// Text is UTF-8, with or without a byte-order mark, else Windows-1252 (what
// a spreadsheet saves as "CSV" in a Western locale).
//
// Every cell is checked as the setup window checks its line (ReadSetupLine):
// nothing is trimmed, and an empty gateway is none only when written
// 0.0.0.0. A host name equal to what the program writes for the device's
// present one means "unchanged" (in CSV CsvHostText, where a name that a
// spreadsheet would take for a formula has an apostrophe in front; in JSON
// the name as UTF-8, or as VisibleHost shows it); any other CSV host name
// loses one leading apostrophe before the check. So the host name is checked
// once the device is known (ResolvePlan); a device that did not answer is
// not found, whatever its host cell holds.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/address_text.h"
#include "model/planned_change.h"
#include "model/setup_values.h"

namespace plim {

struct PlanFile {
    enum class Form { CSV, JSON };

    // One device of the plan.
    struct Line {
        std::size_t line = 0;  // from 1; in JSON the line of its object's "{"
        MacBytes mac{};
        SetupValues values;  // the address, mask and gateway to set, checked
        std::optional<std::string> host;  // the host cell (UTF-8); none: kept
        std::string host_column;           // its heading, for a message
    };

    Form form = Form::CSV;
    std::vector<Line> lines;
    std::vector<PlanLineProblem> wrong_lines;
};

// `bytes` is the whole file.
PlanFile ReadPlanFile(std::string_view bytes);

// The plan for the devices `found` (the latest record of each MAC that
// answered the search): a change for each device of the file that answered,
// the others not found, and every wrong line, the file's and those whose
// host name fails its check.
Plan ResolvePlan(const PlanFile& file, std::span<const NodeRecord> found);

// The whole file at `path` (UTF-8, as typed or chosen), or none with the
// reason in `error` (translated, naming the file as given). A file larger
// than 16 MiB is refused: it is no plan.
std::optional<std::string> ReadPlanBytes(const std::string& path, std::string& error);

// "Line 5, column ip: …" for a message.
std::string DescribeLineProblem(const PlanLineProblem& problem);

}  // namespace plim
