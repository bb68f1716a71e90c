// In-process GUI tests under a real X server (scripts/with-x): a test main
// that brings up wxWidgets and runs the tests inside its main loop, waiting
// for conditions while the loop runs, and driving the mouse and keyboard the
// way a person would.
//
// Link a test program with plim_gui_test (it provides main(), which calls
// plim::tools::RequireLab() first) and register it with plim_lab_test(...
// DISPLAY) or (... WM) when it needs a window manager (closing, focus).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "discovery/transport.h"
#include "tests/support/wait_for.h"

class wxListCtrl;
class wxWindow;

namespace plim::test {

// WaitFor (wait_for.h) runs the event loop between its checks: native
// events, queued wx events, idle handling with delayed window deletion.

// Runs the event loop until nothing is waiting any more (at most `timeout`).
void Settle(std::chrono::milliseconds timeout = std::chrono::milliseconds{200});

// Shows `window`, raises it and waits until it is on screen.
testing::AssertionResult ShowAndWait(wxWindow& window, std::chrono::milliseconds timeout = DEFAULT_WAIT);

// Mouse and keyboard through the X server (XTest). Positions are screen
// coordinates. Each call lets the event loop deliver what it caused.
void MoveMouseTo(const wxPoint& screen);
void ClickAt(const wxPoint& screen);
void DoubleClickAt(const wxPoint& screen);
// `modifiers`: wxMOD_SHIFT, wxMOD_CONTROL, ... or wxMOD_NONE.
void PressKey(int key_code, int modifiers = 0);
void TypeText(const char* text);

// What another program reads from the clipboard (xclip); "(xclip failed)"
// when it cannot.
wxString ClipboardText();

// Sends nothing and says that every send went out: for windows whose tests
// look at no datagram.
DeviceSender SilentSender();

// Screen point in the middle of a list row (report view), for clicks.
wxPoint RowCenter(const wxListCtrl& list, long row);

// The settings file the program uses ($XDG_CONFIG_HOME/PlimDiscoverer.conf).
wxString SettingsFilePath();
// Releases the library's settings store (flushing it) so that the next use
// reads the file afresh.
void ReloadSettings();
// Releases the store and removes the settings file: the next use starts with
// nothing stored.
void ResetSettings();

// What a part of the screen shows now (screen coordinates).
wxImage ScreenImage(const wxRect& area);

// Saves a part of the screen as PLIM_BUILD_DIR/`name` (PNG), for the
// documentation; fails the test when it shows no window.
void SaveScreen(const wxRect& area, const wxString& name);

}  // namespace plim::test
