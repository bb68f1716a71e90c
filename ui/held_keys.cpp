#include "ui/held_keys.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace plim {
namespace {

int GuardedIndex(int key_code, const std::array<int, 3>& guarded) {
    const auto found = std::find(guarded.begin(), guarded.end(), key_code);
    return found == guarded.end() ? -1 : static_cast<int>(found - guarded.begin());
}

bool KeyDown(int key_code) {
#ifdef __WXGTK__
    // Only X11 says which keys are down (under Wayland the library knows
    // the modifiers only): elsewhere no key counts as held.
    if (wxGetDisplayInfo().type != wxDisplayX11) return false;
#endif
    return wxGetKeyState(static_cast<wxKeyCode>(key_code));
}

}  // namespace

HeldKeys::HeldKeys(wxTopLevelWindow& window) : m_window(&window) {
    LookAtKeys();
    wxEvtHandler::AddFilter(this);
}

HeldKeys::~HeldKeys() { wxEvtHandler::RemoveFilter(this); }

void HeldKeys::LookAtKeys() {
    for (std::size_t i = 0; i < GUARDED.size(); ++i) m_held[i] = KeyDown(GUARDED[i]);
}

int HeldKeys::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ACTIVATE) {
        // Released while another window had the keyboard, or pressed there.
        if (event.GetEventObject() == m_window && static_cast<wxActivateEvent&>(event).GetActive()) LookAtKeys();
        return Event_Skip;
    }
    if (type != wxEVT_KEY_UP && type != wxEVT_CHAR_HOOK) return Event_Skip;
    const int index = GuardedIndex(static_cast<wxKeyEvent&>(event).GetKeyCode(), GUARDED);
    if (index < 0) return Event_Skip;
    bool& held = m_held[static_cast<std::size_t>(index)];
    // A release anywhere ends the hold: the next press is a fresh one.
    if (type == wxEVT_KEY_UP) {
        held = false;
        return Event_Skip;
    }
    if (!held) return Event_Skip;
    auto* pressed_in = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (pressed_in == nullptr || wxGetTopLevelParent(pressed_in) != m_window) return Event_Skip;
    // Held since the window opened: it does nothing here.
    return Event_Processed;
}

}  // namespace plim
