// The per-user settings store: its set-up at start, the placement of a
// top-level window (position and client size) kept in a group of its own,
// and the other stored values.
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTopLevelWindow;

namespace plim {

// A window's remembered place: outer top-left corner (screen pixels) and the
// size of its client area.
struct Placement {
    int x = 50;
    int y = 50;
    int w = 350;
    int h = 200;
};

// Makes the library's default store the XDG file ($XDG_CONFIG_HOME or
// ~/.config, "<AppName>.conf") and creates that folder when it is missing;
// on Windows the store is the registry (the current user's key
// Software\Vendor\AppName), which needs nothing. Call once, after the vendor and application
// names are set and before the store is first used. Reports nothing.
void PrepareSettingsStore();

// Reads "y", "x", "h", "w" of `group` (e.g. "/MainFrame"), each with its
// default when missing, not an integer, or a negative size. Nothing is
// written back and nothing is reported.
Placement ReadPlacement(const wxString& group);

// The smallest client area a stored size may give (a list's headings and a
// row), unless the window asks for more itself.
inline constexpr int MIN_CLIENT_WIDTH = 100;
inline constexpr int MIN_CLIENT_HEIGHT = 50;
// How much of a window, each way, must lie on one display to be on it:
// enough to see it and grab it.
inline constexpr int MIN_ON_DISPLAY = 40;

// Who puts windows on the screen. Under Wayland the compositor does: a move
// is ignored and a window's position is no screen position (it reads as
// the offset of its decorations), so only the size is the program's.
enum class Positioning { BY_PROGRAM, BY_COMPOSITOR };

// `stored` as a window opens with it on `displays` (their areas, in screen
// pixels): a size below `minimum` takes the default size, and a placement
// that would put the window on no display (an unplugged monitor, a damaged
// value) is the default placement. Where the compositor places windows, or
// nothing is known of the displays, the position is not looked at.
Placement UsablePlacement(const Placement& stored, const std::vector<wxRect>& displays, wxSize minimum,
                          Positioning positioning);

// BY_COMPOSITOR on a Wayland display, otherwise BY_PROGRAM.
Positioning DisplayPositioning();

// Moves `window` to the placement (unless the compositor places windows)
// and sets its client size, as UsablePlacement makes it for the displays
// attached now and the window's own minimum size; gives back that usable
// placement.
Placement ApplyPlacement(wxTopLevelWindow& window, const Placement& placement,
                         Positioning positioning = DisplayPositioning());

// Whether `group` holds a position of its own ("x" and "y", integers), as
// a window writes it when it closes.
bool HasStoredPosition(const wxString& group);

// Writes the window's position and client size to "x", "y", "w", "h" of
// `group`, in that order; where the compositor places windows only "w" and
// "h", so that a position stored in an X11 session stays as it was. Does
// nothing without a store; reports nothing.
void WritePlacement(const wxString& group, const wxTopLevelWindow& window,
                    Positioning positioning = DisplayPositioning());
// The same with the client size given: a window grown by a part that is
// not always there stores the size the user gave it.
void WritePlacement(const wxString& group, const wxTopLevelWindow& window, const wxSize& client,
                    Positioning positioning = DisplayPositioning());

// The text stored at `key` (e.g. "/MainFrame/sort"); empty when missing or
// unreadable. Nothing is reported.
wxString ReadText(const wxString& key);

// Stores `text` at `key`; an empty text removes the key, so that nothing is
// stored for a default. Does nothing without a store; reports nothing.
void WriteText(const wxString& key, const wxString& text);

// Detaches the store from the library, writes it out and deletes it. A
// settings file is written whole or not at all (WriteFileWhole), through a
// symbolic link to its target, and not where it is read-only, nor where it
// already holds what would be written. When it cannot be written, says so on
// standard error in one line (no dialog: the program is on its way out) and
// returns false.
bool ReleaseSettingsStore();

}  // namespace plim
