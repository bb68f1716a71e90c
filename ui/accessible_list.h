// Report lists that a screen reader can read. The generic list control,
// which GTK builds draw themselves, shows assistive technology nothing but a
// nameless panel; this gives its rows a table of cells under the column
// headings, which follows the current row and the selection. The system's
// own list view on Windows is accessible by itself: there this does nothing.
#pragma once

#include <functional>

#include <wx/string.h>

class wxListCtrl;

namespace plim {

// What a screen reader should hear of a row beyond its cells' texts (its
// state in words); empty for nothing.
using RowDescriber = std::function<wxString(long row)>;

// Makes the rows of the report list `list` (single selection) readable as a
// table named `name`: every cell with its text and its column's heading (also
// when the headings are hidden), the row count, the selected row and the
// current one. A screen reader is told when the current row or the selection
// moves and when rows come or go. With `describe_row`, a row's description
// (the table's, and its first cell's, which a screen reader reads with the
// current row) is what it says, told again when it changes.
//
// Nothing is built until the accessibility stack first asks for the rows'
// accessible object; until then the list costs what it cost before. The table
// reads the list only through its public interface (item count, cell texts,
// column headings, item states and rectangles, its list events), so it fits
// plain and virtual lists alike.
void MakeListAccessible(wxListCtrl& list, const wxString& name, RowDescriber describe_row = {});

}  // namespace plim
