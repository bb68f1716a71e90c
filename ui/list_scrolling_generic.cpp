#include "ui/list_scrolling.h"

#include <wx/listctrl.h>

namespace plim {
namespace {

// As far as one notch of the wheel goes: the library's wheel scrolls this
// many of the list's scroll steps.
constexpr int STEPS_PER_NOTCH = 3;

wxWindow* HeadingRow(const wxListCtrl& list) {
    for (wxWindow* child : list.GetChildren()) {
        if (child != list.GetTargetWindow()) return child;
    }
    return nullptr;
}

void ScrollSteps(wxListCtrl& list, wxEventType direction) {
    wxScrollWinEvent step(direction, 0, wxHORIZONTAL);
    step.SetEventObject(&list);
    for (int i = 0; i < STEPS_PER_NOTCH; ++i) list.GetEventHandler()->ProcessEvent(step);
}

}  // namespace

void ScrollSideways(wxListCtrl& list) {
    // The list redraws its headings on a sideways scroll event, before the
    // default handling has moved the rows; once that is done, again.
    const auto redraw_headings = [&list](wxScrollWinEvent& event) {
        event.Skip();
        if (event.GetOrientation() != wxHORIZONTAL) return;
        list.CallAfter([&list] {
            if (wxWindow* headings = HeadingRow(list)) headings->Refresh();
        });
    };
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                                   wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                                   wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
        list.Bind(type, redraw_headings);
    }

    // The list leaves Left and Right unused in report view.
    list.Bind(wxEVT_CHAR, [&list](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_LEFT || key == WXK_RIGHT) && event.GetModifiers() == wxMOD_NONE &&
            list.GetEditControl() == nullptr) {
            ScrollSteps(list, key == WXK_LEFT ? wxEVT_SCROLLWIN_LINEUP : wxEVT_SCROLLWIN_LINEDOWN);
            return;
        }
        event.Skip();
    });

    // Shift turns the wheel sideways, down to the right. GTK scrolls by the
    // wheel itself (through the scroll bars), so the list's steps stand in
    // for it: a notch for each whole turn, as touchpads turn it in parts.
    list.Bind(wxEVT_MOUSEWHEEL, [&list, turned = 0](wxMouseEvent& event) mutable {
        if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || !event.ShiftDown() || event.GetWheelDelta() <= 0) {
            event.Skip();
            return;
        }
        turned += event.GetWheelRotation();
        for (; turned <= -event.GetWheelDelta(); turned += event.GetWheelDelta()) {
            ScrollSteps(list, wxEVT_SCROLLWIN_LINEDOWN);
        }
        for (; turned >= event.GetWheelDelta(); turned -= event.GetWheelDelta()) {
            ScrollSteps(list, wxEVT_SCROLLWIN_LINEUP);
        }
    });
}

}  // namespace plim
