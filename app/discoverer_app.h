// The application object: names the settings store, starts the socket
// layer, reads the command line, opens the main window and closes it on a
// request to end (a signal on Unix).
#pragma once

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "ui/open_dialogs.h"

namespace plim {

class DiscovererApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    // At once with the command line's exit status where it asked for the
    // help or the version, or held what the program does not know.
    int OnRun() override;
    int OnExit() override;

    // What SIGTERM, SIGINT and SIGHUP do (on Unix; in the event loop, not in
    // the signal's own context): the main window is closed as its close box
    // closes it, so that the receiver stops and the placements are written.
    // A modal dialog open meanwhile is ended first as if cancelled (a question
    // answered No). Without a main window the event loop ends.
    void CloseOnSignal();

private:
    void CloseAfterDialogs();

    std::unique_ptr<OpenDialogs> m_dialogs;
    wxWeakRef<wxFrame> m_main_window;
    std::optional<int> m_answered;
};

}  // namespace plim
