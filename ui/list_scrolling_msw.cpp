// Windows: the system's list view scrolls its headings with its rows and
// takes Left and Right as sideways scrolling.
#include "ui/list_scrolling.h"

namespace plim {

void ScrollSideways(wxListCtrl&) {}

}  // namespace plim
