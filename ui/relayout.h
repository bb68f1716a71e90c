// Laying a window out again after one of its children appeared or went
// (the bar above the list, the find bar).
#pragma once

#include <wx/window.h>

namespace plim {

// Lays `window` out again and has it drawn again whole, its children with
// it. Under Wine the controls that such a layout moves keep the pixels of
// what was there before (the list without its headings, the bar with its
// old text) until something draws them again; the same layout in a plain
// Windows program, which the library does not go through, does not show
// it. Drawing the window again costs one paint.
inline void LayOutAndRedraw(wxWindow& window) {
    window.Layout();
    window.Refresh();
}

}  // namespace plim
