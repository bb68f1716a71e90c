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

// A host name as it leaves the program for a person (a table, a CSV file,
// the clipboard, a window title): as HostAsUtf8, but no control character
// goes raw: C0 as its symbol U+2400..U+241F (a line break as U+240A),
// DEL as U+2421, C1 (0x80..0x9F) as U+FFFD. A terminal, a shell or a
// spreadsheet that gets this text finds nothing to obey.
std::string VisibleHost(const std::string& host);

// VisibleHost as a CSV file holds it: a text that a spreadsheet would take
// for a formula (it begins with =, +, -, or @; a tab or a carriage return in front is
// a symbol already) or
// that begins with an apostrophe gets one apostrophe in front, which the
// spreadsheet shows as text and a plan read back takes off again.
std::string CsvHostText(const std::string& host);

// How a CSV file is written: for scripts (plim-discover --csv) plain UTF-8
// with commas; for a spreadsheet (the window's "Save list as...") with a
// byte-order mark, by which spreadsheets know the text is UTF-8, and the
// separator that a spreadsheet of the user's locale splits on.
struct CsvStyle {
    char separator = ',';
    bool byte_order_mark = false;
    // A field with a comma or a semicolon is quoted whichever the separator:
    // LibreOffice's import splits on both (and tabs) unless told otherwise.
    bool quote_commas_and_semicolons = false;
};
inline constexpr CsvStyle CSV_FOR_SCRIPTS{',', false, false};

// The style for a spreadsheet in a locale whose numbers use
// `decimal_separator`: where a decimal comma is written (German), a
// spreadsheet splits lines on semicolons, elsewhere on commas.
CsvStyle CsvForSpreadsheet(const std::string& decimal_separator);

// A field as RFC 4180 has it, lines ending in \n for shell tools: one that
// holds the separator (or, as the style says, a comma or a semicolon), a
// quote or a line break goes in quotes, its quotes doubled.
std::string CsvField(const std::string& text, const CsvStyle& style);

// Texts as JSON strings, in quotes, quotes and backslashes escaped and no
// control character raw (C0, DEL and C1 as \u escapes): Latin-1 bytes (a
// host name) exact, as UTF-8; UTF-8 text (a message) as it is.
std::string JsonLatin1(const std::string& latin1);
std::string JsonText(const std::string& utf8);

// One line a device: mac, ip, mask, gate, config_ip, host (CsvHostText),
// under a heading line; lines end in \n. A field that holds the separator
// (or, as the style says, a comma or a semicolon), a quote or a line break is
// quoted, its quotes doubled (RFC 4180).
std::string FormatCsv(const std::vector<NodeInfo>& nodes, CsvStyle style = CSV_FOR_SCRIPTS);
std::string RecordsAsCsv(const std::vector<NodeRecord>& nodes, CsvStyle style = CSV_FOR_SCRIPTS);
// An array with one object a device, the same fields, the host name exact
// (HostAsUtf8, control characters escaped as JSON has them): valid JSON for
// every byte a host name can hold.
std::string FormatJson(const std::vector<NodeInfo>& nodes);
std::string RecordsAsJson(const std::vector<NodeRecord>& nodes);

}  // namespace plim
