/*
 * Watches modal dialogs through a wxWidgets hook and answers them with simulated keys. Enter()
 * runs before a dialog is shown, notes its texts and starts the timer; the dialog's own event loop
 * then drives Poll(), which presses the keys once the box has the focus. Exit() stops the timer.
 * The key position, deadline and answered flag start afresh for each dialog, while the list of
 * boxes and the record of a missed one last as long as the object.
 */
#include "tests/support/message_box_answer.h"

#include <string>

#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "tests/support/gui_test.h"
#include "tests/support/x_window.h"
#include "ui/update_question.h"

namespace plim::test {

std::vector<Keystroke> AnswerYes() { return {{WXK_RETURN, wxMOD_NONE}}; }
// The buttons' mnemonics: each presses its button whichever has the focus
// (Shift+Tab from the default, once Yes, may reach either).
std::vector<Keystroke> AnswerNo() { return {{'n', wxMOD_ALT}}; }
std::vector<Keystroke> AnswerYesWhateverTheDefault() { return {{'y', wxMOD_ALT}}; }

// The modal box runs its own loop; a timer keeps looking from inside it.
class MessageBoxAnswer::Poller : public wxTimer {
public:
    explicit Poller(MessageBoxAnswer& owner) : m_owner(owner) {}
    void Notify() override { m_owner.Poll(); }

private:
    MessageBoxAnswer& m_owner;
};

MessageBoxAnswer::MessageBoxAnswer(std::vector<Keystroke> keys, std::chrono::milliseconds timeout)
    : m_keys(std::move(keys)), m_timeout(timeout), m_poller(std::make_unique<Poller>(*this)) {
    Register();
}

MessageBoxAnswer::~MessageBoxAnswer() {
    m_poller->Stop();
    Unregister();
}

int MessageBoxAnswer::Enter(wxDialog* dialog) {
    if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        // The two zeros and the empty text fill the fields that only the update question has.
        m_shown.push_back(
            {box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle(), box->GetExtendedMessage(), 0, {}, 0});
    } else if (const auto* question = dynamic_cast<UpdateQuestion*>(dialog)) {
        m_shown.push_back({question->Question(), question->GetTitle(), wxYES_NO, question->Details(),
                           question->GetSize().x, question->Warnings(), question->DefaultAnswer()});
    } else {
        // Other dialogs are noted by title alone, and they get the same keys.
        m_shown.push_back({wxString(), dialog != nullptr ? dialog->GetTitle() : wxString(), 0, wxString(), 0, {}, 0});
    }
    m_answered = false;
    m_next_key = 0;
    // The timeout runs from the opening of this box and covers only the wait for focus: after the
    // first key the deadline is no longer looked at.
    m_deadline = std::chrono::steady_clock::now() + m_timeout;
    m_poller->Start(20);
    return wxID_NONE;  // the real dialog is shown and answered by keys
}

void MessageBoxAnswer::Exit(wxDialog*) { m_poller->Stop(); }

void MessageBoxAnswer::Poll() {
    if (m_answered || m_shown.empty()) return;
    wxUIActionSimulator simulator;
    const auto now = std::chrono::steady_clock::now();
    // The focus matters only before the first key, since a key may itself move the focus or close
    // the box.
    if (m_next_key > 0 || FocusedWindowTitle() == m_shown.back().caption.utf8_string()) {
        if (m_next_key > 0 && now < m_resume_at) return;
        // Pressed in order, pausing where a key says so.
        while (m_next_key < m_keys.size()) {
            const Keystroke& key = m_keys[m_next_key++];
            switch (key.action) {
                case Keystroke::PRESS: simulator.Char(key.key_code, key.modifiers); break;
                case Keystroke::DOWN: simulator.KeyDown(key.key_code, key.modifiers); break;
                case Keystroke::UP: simulator.KeyUp(key.key_code, key.modifiers); break;
            }
            if (key.pause.count() > 0) {
                // With a pause of 100 ms after the first of two keys, the ticks before that time
                // return above and the first tick from then on presses the second. A pause after
                // the last key delays nothing.
                m_resume_at = now + key.pause;
                if (m_next_key < m_keys.size()) return;
            }
        }
        m_answered = true;
    } else if (now > m_deadline) {
        m_answered = true;
        // Never set back to true, so one missed box shows even if later ones are answered.
        m_all_answered = false;
        simulator.Char(WXK_ESCAPE);
    }
}

}  // namespace plim::test
