// Drives one setup window with the mouse and keyboard, as a person would.
#pragma once

#include <chrono>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include "tests/support/message_box_answer.h"
#include "ui/property_frame.h"

class wxBitmapButton;
class wxListCtrl;
class wxTextCtrl;
class wxWindow;

namespace plim::test {

// The lines of the setup window's property list.
enum SetupLine { MAC_LINE, IP_LINE, MASK_LINE, GATE_LINE, HOST_LINE };

wxPoint Middle(const wxWindow& window);

// The setup window open over `parent` (the newest), waiting for one to
// appear; null when none does.
PropertyFrame* FindSetupWindow(const wxWindow* parent);

class SetupWindowDriver {
public:
    // Takes the window and waits until it has the focus, on its OK button.
    testing::AssertionResult Attach(PropertyFrame* frame);
    PropertyFrame* Frame() const { return m_frame.get(); }
    testing::AssertionResult WaitClosed(std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

    wxTextCtrl* Field() const;
    wxListCtrl* List() const;
    wxBitmapButton* Confirm() const;
    wxBitmapButton* Revert() const;
    wxWindow* Ok() const;
    wxWindow* Cancel() const;
    wxString LineValue(long line) const;

    // Clicks a line of the list and waits until it is selected.
    void ClickLine(long line);
    // Clicks into the field, selects all of it and types `text` over it.
    void TypeIntoField(const char* text);
    // The same with Ctrl+V from the clipboard, for characters that no key
    // of the test keyboard types.
    void PasteIntoField(const wxString& text);
    // Presses OK and answers "Update?" with `keys`; waits for the close.
    // `shown`, when given, receives the question as it was shown.
    void OkAndAnswer(std::vector<Keystroke> keys, MessageBoxAnswer::Shown* shown = nullptr);
    // Presses OK while a changed line is not well formed: the message about
    // it is answered with Return, and the window must stay open with the
    // focus in the field. `shown` receives the message.
    void OkAndDismissProblem(MessageBoxAnswer::Shown* shown);

private:
    template <class Control>
    Control* Find(const char* name) const;

    wxWeakRef<PropertyFrame> m_frame;
};

}  // namespace plim::test
