// Windows: the system's list view already shows screen readers its rows,
// cells, headings and selection.
#include "ui/accessible_list.h"

namespace plim {

void MakeListAccessible(wxListCtrl&, const wxString&, RowDescriber) {}

}  // namespace plim
