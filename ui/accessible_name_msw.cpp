// Windows: the system's controls tell screen readers (MSAA, UI Automation)
// their role, state, rows and cells themselves; only the name of a control
// without a label of its own is given here, through the library's
// accessibility object, which leaves everything else to the system's.
#include <wx/access.h>
#include <wx/listctrl.h>
#include <wx/window.h>

#include "ui/accessible_name.h"

namespace plim {
namespace {

class Named : public wxAccessible {
public:
    Named(wxWindow* window, const wxString& name) : wxAccessible(window), m_name(name) {}

    wxAccStatus GetName(int child, wxString* name) override {
        if (child != wxACC_SELF) return wxACC_NOT_IMPLEMENTED;
        *name = m_name;
        return wxACC_OK;
    }

private:
    wxString m_name;
};

}  // namespace

void SetAccessibleName(const wxWindow& window, const wxString& name) {
    // Only its accessibility object changes, which the window owns and
    // deletes.
    auto& named = const_cast<wxWindow&>(window);
    named.SetAccessible(new Named(&named, name));
}

// The message bar's text as its name, which a screen reader reads when the
// bar gets the focus.
void SetAccessibleNotice(const wxWindow& window, const wxString& text) { SetAccessibleName(window, text); }

// A dialog's window is a dialog to Windows' screen readers already, which
// read the texts in it when it opens.
void SetAccessibleDialog(const wxWindow&, const wxString&) {}

// The system's list view has no separate windows for its rows and its
// headings: one name for it; its rows are the system's, with their own
// images. (GTK's version changes the list's children, so the shared
// declaration takes the list as it is.)
// cppcheck-suppress constParameter
void SetAccessibleListName(wxListCtrl& list, const wxString& name, const wxString&, RowDescriber) {
    SetAccessibleName(list, name);
}

}  // namespace plim
