// The "Update?" question before a set telegram goes out: which device, what
// it will change there, and what the checks of the change warn of.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

#include "model/set_telegram.h"
#include "ui/held_keys.h"

namespace plim {

// What the question is about.
struct UpdateAsked {
    wxString device;  // as DeviceName gives it
    std::vector<SetupChange> changes;
    std::vector<wxString> warnings;  // one a line, translated
};

// "02:00:5E:00:00:07 (press-1)": the MAC, and the host name where there is
// one, as every text of the program that leaves it shows one (VisibleHost).
wxString DeviceName(const std::string& mac, const std::string& host);

// Titled "Setup": "Update 02:00:5E:00:00:07 (press-1)?", then one line for
// each change ("Mask: 255.255.255.0 → 255.255.0.0", host names quoted), or
// a note that nothing changes, then each warning beside a warning sign. The
// default button (Return) is Yes, and No when nothing changes: a set
// telegram that changes nothing is sent only by a choice of its own (Alt+Y,
// Tab, a click), not by a Return meant for an earlier window. No, Escape
// and the close box refuse. A Return, Enter or Space held down since before
// it opened does nothing until released (HeldKeys). To a screen reader it
// is a dialog whose text is its description. At least wide enough for its
// title.
class UpdateQuestion : public wxDialog {
public:
    UpdateQuestion(wxWindow* parent, const UpdateAsked& asked);

    wxString Question() const { return m_question; }
    // The lines below the question, one change a line.
    wxString Details() const { return m_details; }
    // The warnings, one a line.
    wxString Warnings() const { return m_warnings; }
    // wxID_YES or wxID_NO: the button that Return presses.
    int DefaultAnswer() const { return m_default; }

private:
    wxString m_question;
    wxString m_details;
    wxString m_warnings;
    int m_default = wxID_YES;
    HeldKeys m_held_keys;
};

// Asks over `parent`; true only when the answer is Yes.
bool AskUpdate(wxWindow* parent, const UpdateAsked& asked);

}  // namespace plim
