#include "tests/support/message_box_answer.h"

#include <string>

#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "tests/support/gui_test.h"
#include "ui/update_question.h"

namespace plim::test {

std::vector<Keystroke> AnswerYes() { return {{WXK_RETURN, wxMOD_NONE}}; }
// Shift+Tab moves the focus from Yes to No, Space presses it.
std::vector<Keystroke> AnswerNo() { return {{WXK_TAB, wxMOD_SHIFT}, {WXK_SPACE, wxMOD_NONE}}; }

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
        m_shown.push_back(
            {box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle(), box->GetExtendedMessage(), 0});
    } else if (const auto* question = dynamic_cast<UpdateQuestion*>(dialog)) {
        m_shown.push_back(
            {question->Question(), question->GetTitle(), wxYES_NO, question->Details(), question->GetSize().x});
    } else {
        m_shown.push_back({wxString(), dialog != nullptr ? dialog->GetTitle() : wxString(), 0, wxString(), 0});
    }
    m_answered = false;
    m_deadline = std::chrono::steady_clock::now() + m_timeout;
    m_poller->Start(20);
    return wxID_NONE;  // the real dialog is shown and answered by keys
}

void MessageBoxAnswer::Exit(wxDialog*) { m_poller->Stop(); }

void MessageBoxAnswer::Poll() {
    if (m_answered || m_shown.empty()) return;
    wxUIActionSimulator simulator;
    if (FocusedWindowTitle() == m_shown.back().caption.utf8_string()) {
        m_answered = true;
        for (const Keystroke& key : m_keys) simulator.Char(key.key_code, key.modifiers);
    } else if (std::chrono::steady_clock::now() > m_deadline) {
        m_answered = true;
        m_all_answered = false;
        simulator.Char(WXK_ESCAPE);
    }
}

}  // namespace plim::test
