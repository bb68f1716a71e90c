// The manual that Help opens: an HTML page made from the README at build
// time, with its images beside it.
#pragma once

#include <wx/string.h>

class wxWindow;

namespace plim {

// Where the manual opens: at its top, or at a section that a message of the
// program points to.
enum class ManualSection { WHOLE, FIREWALL };

// The manual's page: installed in the package's doc folder, beside the
// program (as on Windows), or made in this program's build tree. Empty when
// there is none. A section has a page of its own beside the manual that
// leads to it, since neither xdg-open nor GIO keeps a local file's "#part".
wxString ManualPage(ManualSection section = ManualSection::WHOLE);

// Opens the manual in the web browser. When the page is missing, or no
// browser can be started, says so in a message over `parent` that names
// what is missing; true when a browser was started.
bool OpenManual(wxWindow* parent, ManualSection section = ManualSection::WHOLE);

}  // namespace plim
