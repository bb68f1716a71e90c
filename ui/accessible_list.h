// Report lists that a screen reader can read. The generic list control,
// which GTK builds draw themselves, shows assistive technology nothing but a
// nameless panel; this gives its rows a table of cells under the column
// headings, which follows the current row and the selection. The system's
// own list view on Windows is accessible by itself: there this does nothing.
#pragma once

#include <wx/string.h>

class wxListCtrl;

namespace plim {

// Makes the rows of the report list `list` (single selection) readable as a
// table named `name`: every cell with its text and its column's heading (also
// when the headings are hidden), the row count, the selected row and the
// current one. A screen reader is told when the current row or the selection
// moves and when rows come or go.
//
// Nothing is built until the accessibility stack first asks for the rows'
// accessible object; until then the list costs what it cost before. The table
// reads the list only through its public interface (item count, cell texts,
// column headings, item states and rectangles, its list events), so it fits
// plain and virtual lists alike.
void MakeListAccessible(wxListCtrl& list, const wxString& name);

}  // namespace plim
