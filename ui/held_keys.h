// Keys that act only when pressed afresh in a window.
//
// Return (also on the keypad) and Space press a window's focused or default
// button. Held down, a key repeats: a Return that opened the setup window
// would press its OK, and then Yes in "Update?", before the user saw
// either. So a key that is down when the window opens, or when it becomes
// active again, does nothing there until it has been released; the next
// press acts as always. Neither GTK nor the library marks a repeated key
// (wxKeyEvent::IsAutoRepeat is Windows' and macOS's only), so the guard
// asks the system which keys are down (wxGetKeyState; X11 and Windows, not
// Wayland, where nothing is guarded) and watches for their release in
// every window of the program.
#pragma once

#include <array>

#include <wx/defs.h>
#include <wx/eventfilter.h>

class wxTopLevelWindow;

namespace plim {

class HeldKeys : public wxEventFilter {
public:
    // Guards `window` for as long as this lives (a member of the window).
    explicit HeldKeys(wxTopLevelWindow& window);
    ~HeldKeys() override;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    static constexpr std::array<int, 3> GUARDED = {WXK_RETURN, WXK_NUMPAD_ENTER, WXK_SPACE};

    // The guarded keys that are down now.
    void LookAtKeys();

    wxTopLevelWindow* m_window;
    std::array<bool, GUARDED.size()> m_held{};
};

}  // namespace plim
