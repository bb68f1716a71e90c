// The "Update?" question before a set telegram goes out, with what it will
// change on the device below it.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "model/set_telegram.h"

namespace plim {

// Titled "Setup": "Update?", then one line for each change ("Mask:
// 255.255.255.0 → 255.255.0.0", host names quoted), or a note that nothing
// changes. Yes is the default button (Return); No, Escape and the close box
// refuse. At least wide enough for its title.
class UpdateQuestion : public wxDialog {
public:
    UpdateQuestion(wxWindow* parent, const std::vector<SetupChange>& changes);

    wxString Question() const { return m_question; }
    // The lines below the question, one change a line.
    wxString Details() const { return m_details; }

private:
    wxString m_question;
    wxString m_details;
};

// Asks over `parent`; true only when the answer is Yes.
bool AskUpdate(wxWindow* parent, const std::vector<SetupChange>& changes);

}  // namespace plim
