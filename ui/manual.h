// The manual that Help opens: an HTML page made from the README at build
// time, with its images beside it.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace plim {

// The manual's page: installed in the package's doc folder, beside the
// program (as on Windows), or made in this program's build tree. Empty when
// there is none.
wxString ManualPage();

// Opens the manual in the web browser. When the page is missing, or no
// browser can be started, says so in a message over `parent` that names
// what is missing; true when a browser was started.
bool OpenManual(wxWindow* parent);

}  // namespace plim
