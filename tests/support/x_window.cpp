/*
 * Asks the X server about windows over a connection of its own, opened and closed within each
 * call. XWindowNamed searches down the window tree from the root, and FocusedWindowTitle climbs up
 * from the focus. Both swap Xlib's error handler, which is shared by the whole process, and put
 * the previous one back before they return.
 */
#include "tests/support/x_window.h"

#include <functional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plim::test {
namespace {

// Xlib's default handler ends the program on an error such as BadWindow. With this one the failed
// call just returns its failure value.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Depth first from `window`, the first one titled `title`.
Window Find(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        const bool found = title == name;
        XFree(name);
        if (found) return window;
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    // A window that has gone counts as not found, and the caller goes on with its next sibling.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) found = Find(display, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

XWindowFacts XWindowNamed(const std::string& title) {
    XWindowFacts facts;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return facts;
    // A window may go away while it is looked at.
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Window window = Find(display, DefaultRootWindow(display), title);
    if (window != None) {
        facts.window = window;
        Window parent = None;
        // Without the hint `transient_for` stays 0.
        if (XGetTransientForHint(display, window, &parent) != 0) facts.transient_for = parent;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
        // The length is in 32-bit units, so at most 4 MiB are read. A missing property also
        // returns Success, but with null data.
        if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &items, &left,
                               &data) == Success &&
            data != nullptr) {
            // Format-32 items are longs: width, height, then its pixels.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            // With images of 16x16 and 32x32 the headers are at 0 and 258 (2 + 256), and the loop
            // ends at 1284. The condition keeps both header values within the items read.
            for (unsigned long at = 0; at + 2 <= items;) {
                const unsigned long width = values[at];
                const unsigned long height = values[at + 1];
                facts.icon_sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
                at += 2 + width * height;
            }
            XFree(data);
        }
    }
    // Waits until the server has handled every request, so that late errors still meet the
    // ignoring handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return facts;
}

std::string FocusedWindowTitle() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    // A window may go away while it is looked at.
    const auto previous = XSetErrorHandler(IgnoreXError);
    std::string title;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may be on an inner window without a title, so this climbs to the nearest one that
    // has one. None and PointerRoot are special values, not windows to ask about.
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
        // The window just looked at was a top-level one without a title; the root is not asked.
        if (parent == root) break;
        window = parent;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return title;
}

}  // namespace plim::test
