// Sideways scrolling of a report list that is wider than its window. The
// generic list control (GTK builds) scrolls its rows sideways with the wheel
// but redraws the headings before the rows have moved, so after a wheel
// step they stand one step behind; and it does not scroll sideways from
// the keyboard at all. The system's list view on Windows does both by
// itself: there this does nothing.
#pragma once

class wxListCtrl;

namespace plim {

// From now on the headings of `list` follow its rows after every sideways
// scroll (wheel, touchpad, scroll bar), Left and Right scroll the rows
// sideways by a wheel step, and Shift with the wheel scrolls sideways too.
void ScrollSideways(wxListCtrl& list);

}  // namespace plim
