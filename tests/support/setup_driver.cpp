/*
 * Finds a setup window and works it through simulated mouse and keyboard input, waiting for the
 * effect of a step before the next one relies on it. Attach comes first, since the accessors look
 * the controls up anew in the attached window at each call and the other methods build on them.
 * The frame is held by a weak reference that turns null when the window is destroyed, which is how
 * WaitClosed notices the close. A failed ASSERT_ leaves only the method it stands in, so the
 * calling test runs on unless it checks for that.
 */
#include "tests/support/setup_driver.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "tests/support/gui_test.h"

namespace plim::test {

// In screen coordinates, halves rounded down: a window at (100, 50), 81 wide and 30 high, gives
// (140, 65).
wxPoint Middle(const wxWindow& window) {
    const wxRect rect = window.GetScreenRect();
    return rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2);
}

PropertyFrame* FindSetupWindow(const wxWindow* parent) {
    PropertyFrame* found = nullptr;
    WaitFor("the setup window", [&] {
        // No break at the first match: new windows are appended to this list, so the last match is
        // the newest. A window already closed can stay listed until it is deleted, hence
        // IsBeingDeleted.
        for (wxWindow* window : wxTopLevelWindows) {
            auto* frame = dynamic_cast<PropertyFrame*>(window);
            if (frame != nullptr && frame->GetParent() == parent && !frame->IsBeingDeleted()) found = frame;
        }
        return found != nullptr;
    });
    // Null after a wait that ran out; Attach turns it into a failure.
    return found;
}

testing::AssertionResult SetupWindowDriver::Attach(PropertyFrame* frame) {
    m_frame = frame;
    if (!m_frame) return testing::AssertionFailure() << "no setup window";
    testing::AssertionResult ready = WaitFor("the setup window active with the focus on OK", [&] {
        // `m_frame` is tested anew in each round, as the window may be destroyed during the wait.
        return m_frame && m_frame->IsShownOnScreen() && m_frame->IsActive() && wxWindow::FindFocus() == Ok();
    });
    Settle();
    return ready;
}

testing::AssertionResult SetupWindowDriver::WaitClosed(std::chrono::milliseconds timeout) {
    return WaitFor("the setup window to close", [&] { return !m_frame; }, timeout);
}

template <class Control>
Control* SetupWindowDriver::Find(const char* name) const {
    // Null when no window has the name or it is of another type. With a null parent wxWidgets
    // searches all windows of the program, so this counts on the frame being there.
    return dynamic_cast<Control*>(wxWindow::FindWindowByName(name, m_frame.get()));
}

wxTextCtrl* SetupWindowDriver::Field() const { return Find<wxTextCtrl>("value"); }
wxListCtrl* SetupWindowDriver::List() const { return Find<wxListCtrl>("properties"); }
wxBitmapButton* SetupWindowDriver::Confirm() const { return Find<wxBitmapButton>("confirm"); }
wxBitmapButton* SetupWindowDriver::Revert() const { return Find<wxBitmapButton>("revert"); }
wxWindow* SetupWindowDriver::Ok() const { return m_frame ? m_frame->FindWindow(wxID_OK) : nullptr; }
wxWindow* SetupWindowDriver::Cancel() const { return m_frame ? m_frame->FindWindow(wxID_CANCEL) : nullptr; }
wxString SetupWindowDriver::LineValue(long line) const { return List()->GetItemText(line, 1); }

void SetupWindowDriver::ClickLine(long line) {
    ClickAt(RowCenter(*List(), line));
    // The click takes effect only once its events are handled, so the state is awaited.
    ASSERT_TRUE(WaitFor("the line selected", [&] { return List()->GetItemState(line, wxLIST_STATE_SELECTED) != 0; }));
}

void SetupWindowDriver::TypeIntoField(const char* text) {
    ClickAt(Middle(*Field()));
    // Keys go to whatever has the focus; sent too early, Ctrl+A would reach another control.
    ASSERT_TRUE(WaitFor("the focus in the field", [&] { return wxWindow::FindFocus() == Field(); }));
    PressKey('a', wxMOD_CONTROL);
    PressKey(WXK_BACK);  // so that an empty text empties the field too
    TypeText(text);
    ASSERT_TRUE(WaitFor("the typed text in the field", [&] { return Field()->GetValue() == text; }))
        << Field()->GetValue();
}

void SetupWindowDriver::PasteIntoField(const wxString& text) {
    {
        // The locker closes the clipboard at the end of this block, before Ctrl+V makes the field
        // open it.
        wxClipboardLocker clipboard;
        ASSERT_TRUE(!!clipboard);
        // The clipboard takes ownership of the data object.
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
    }
    ClickAt(Middle(*Field()));
    ASSERT_TRUE(WaitFor("the focus in the field", [&] { return wxWindow::FindFocus() == Field(); }));
    PressKey('a', wxMOD_CONTROL);
    PressKey('v', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("the pasted text in the field", [&] { return Field()->GetValue() == text; }))
        << Field()->GetValue();
}

void SetupWindowDriver::OkAndAnswer(std::vector<Keystroke> keys, MessageBoxAnswer::Shown* shown) {
    // Set up before the click, since the click is what brings up the question.
    MessageBoxAnswer answer(std::move(keys));
    ClickAt(Middle(*Ok()));
    ASSERT_TRUE(WaitClosed());
    EXPECT_TRUE(answer.AllAnswered());
    ASSERT_EQ(answer.ShownBoxes().size(), 1u);
    EXPECT_TRUE(answer.ShownBoxes()[0].message.StartsWith("Update ")) << answer.ShownBoxes()[0].message;
    EXPECT_EQ(answer.ShownBoxes()[0].caption, "Setup");
    // Only the button flags are compared: an icon or a default button makes no difference, an
    // added Cancel does.
    EXPECT_EQ(answer.ShownBoxes()[0].style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
    if (shown != nullptr) *shown = answer.ShownBoxes()[0];
}

void SetupWindowDriver::OkAndDismissProblem(MessageBoxAnswer::Shown* shown) {
    MessageBoxAnswer answer({{WXK_RETURN, wxMOD_NONE}});
    ClickAt(Middle(*Ok()));
    // The focus in the field shows that the message has been left, which the count alone would
    // not.
    ASSERT_TRUE(WaitFor("a message, then the focus back in the field",
                        [&] { return answer.ShownBoxes().size() == 1 && wxWindow::FindFocus() == Field(); },
                        std::chrono::milliseconds(15000)));
    // Gives a close or a second message that is still on its way time to show up in the checks
    // below.
    Settle();
    ASSERT_TRUE(m_frame) << "the window closed";
    EXPECT_TRUE(answer.AllAnswered());
    EXPECT_EQ(answer.ShownBoxes().size(), 1u);
    EXPECT_EQ(answer.ShownBoxes()[0].caption, "Setup");
    EXPECT_EQ(answer.ShownBoxes()[0].style & (wxYES_NO | wxCANCEL | wxOK), wxOK);
    *shown = answer.ShownBoxes()[0];
}

}  // namespace plim::test
