// Answers the program's message boxes from the keyboard, as a person would:
// waits until the real dialog has the keyboard focus, then presses keys.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>

namespace plim::test {

// Keys for the answers of a Yes/No box. Return presses the default button:
// Yes, except in an "Update?" that changes nothing, where it is No.
struct Keystroke {
    int key_code;
    int modifiers;
    // Pressed and released; or only pressed (held down: the system repeats
    // it), or only released.
    enum Action { PRESS, DOWN, UP } action = PRESS;
    // How long nothing more is pressed after it.
    std::chrono::milliseconds pause{0};
};
std::vector<Keystroke> AnswerYes();
// Alt+N and Alt+Y: No and Yes whichever button is the default (their
// mnemonics, English only).
std::vector<Keystroke> AnswerNo();
std::vector<Keystroke> AnswerYesWhateverTheDefault();

class MessageBoxAnswer : public wxModalDialogHook {
public:
    // Answers every message box (and the "Update?" question) shown while it
    // lives with `keys`, pressed once the box (its title is its caption) has
    // the keyboard focus.
    explicit MessageBoxAnswer(std::vector<Keystroke> keys,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    ~MessageBoxAnswer() override;

    struct Shown {
        wxString message;
        wxString caption;
        long style;
        wxString details;  // the extended message, or what "Update?" lists
        int width = 0;     // of "Update?" as it is shown, outer pixels
        wxString warnings;   // what "Update?" warns of, one a line
        int default_answer = 0;  // of "Update?": wxID_YES or wxID_NO
    };
    // The message boxes shown so far.
    const std::vector<Shown>& ShownBoxes() const { return m_shown; }
    // False when a box never got the focus in time (it was then dismissed
    // with Escape so that the test can go on).
    bool AllAnswered() const { return m_all_answered; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    class Poller;
    void Poll();

    std::vector<Keystroke> m_keys;
    std::chrono::milliseconds m_timeout;
    std::vector<Shown> m_shown;
    std::unique_ptr<Poller> m_poller;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_next_key = 0;  // of m_keys, once the box has the focus
    std::chrono::steady_clock::time_point m_resume_at;
    bool m_answered = false;
    bool m_all_answered = true;
};

}  // namespace plim::test
