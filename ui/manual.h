// The manual that Help opens: an HTML page made from the README at build
// time, with its images beside it.
#pragma once

#include <string>

#include <wx/string.h>

class wxWindow;

namespace plim {

// A section of the manual that messages of the program point to, as they
// name it ("README, \"Firewall\""): the README's heading, which stays
// English in every language, its anchor, and the label of the button that
// opens it. Each has a page of its own beside the manual that leads to it
// (resources/doc/make-manual), since neither xdg-open nor GIO keeps a local
// file's "#part".
struct ManualSection {
    const char* heading;
    const char* anchor;
    const char* button;  // untranslated, for wxGetTranslation
};

// The section a message points to by its anchor (StatusMessage::section),
// if the manual has a page for it; otherwise nullptr.
const ManualSection* SectionWithAnchor(const std::string& anchor);

// The manual's page, or with `section` the page that leads to it: installed
// in the package's doc folder, beside the program (as on Windows), or made
// in this program's build tree. Empty when there is none.
wxString ManualPage(const ManualSection* section = nullptr);

// Opens the manual (at `section`) in the web browser. When the page is
// missing, or no browser can be started, says so in a message over `parent`
// that names what is missing; true when a browser was started.
bool OpenManual(wxWindow* parent, const ManualSection* section = nullptr);

}  // namespace plim
