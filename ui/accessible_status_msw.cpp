// Windows: the system's status bar shows screen readers each of its parts
// by itself.
#include "ui/accessible_status.h"

namespace plim {

void MakeStatusAccessible(wxStatusBar&) {}

}  // namespace plim
