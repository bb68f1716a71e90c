// The window that holds the X keyboard focus, asked of the X server itself
// (apart from the rest of the harness: Xlib's macros clash with the
// library's names).
#include "tests/support/gui_test.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plim::test {
namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string FocusedWindowTitle() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    // A window may go away while it is looked at.
    const auto previous = XSetErrorHandler(IgnoreXError);
    std::string title;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    for (Window window = focus; window != None && window != PointerRoot;) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
            break;
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) break;
        if (children != nullptr) XFree(children);
        if (parent == root) break;
        window = parent;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return title;
}

}  // namespace plim::test
