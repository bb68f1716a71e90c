// What the X server, and so the window manager, knows of a top-level window
// of the program: for tests of what a desktop makes of the windows.
#pragma once

#include <string>
#include <vector>

#include <wx/gdicmn.h>

namespace plim::test {

struct XWindowFacts {
    unsigned long window = 0;         // the client window titled so; 0: none found
    unsigned long transient_for = 0;  // WM_TRANSIENT_FOR; 0: none
    std::vector<wxSize> icon_sizes;   // of the images in _NET_WM_ICON, in order
};

// The facts of the (first) client window whose WM_NAME is `title`.
XWindowFacts XWindowNamed(const std::string& title);

// The title of the top-level window that holds the X keyboard focus (a
// dialog's, once the window manager gave it the keyboard); empty for none.
std::string FocusedWindowTitle();

}  // namespace plim::test
