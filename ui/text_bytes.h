// Host names and edited texts are 8-bit byte strings; the windows show them
// as Latin-1, under which every byte 0x00-0xFF maps to one character and back.
#pragma once

#include <string>

#include <wx/string.h>

#include "model/node_export.h"

namespace plim {

wxString BytesToText(const std::string& bytes);

// Characters above U+00FF have no byte of their own and become '?'.
std::string TextToBytes(const wxString& text);

// `text` as a list cell shows it, and as it leaves the windows (the
// clipboard, a window title): each control character (U+0000-U+001F,
// U+007F) as its visible symbol from the Control Pictures block (U+2400-
// U+241F, U+2421), each C1 control (U+0080-U+009F) as U+FFFD, so that a
// line break or tab in a host name can neither break the row's one line nor
// vanish, and a terminal or shell it is pasted into finds nothing to obey.
// One character still stands for each character of `text`; the text itself
// is not changed. For host bytes this is the model's VisibleHost.
wxString ShownInCell(const wxString& text);

// Bytes as a cell shows them: ShownInCell(BytesToText(bytes)).
wxString ShownBytes(const std::string& bytes);

// The CSV that a spreadsheet of the user's locale opens as it is (UTF-8
// with a byte-order mark, split on its own separator): for the saved list
// and the saved report.
CsvStyle SpreadsheetCsvStyle();

}  // namespace plim
