#include "app/discoverer_app.h"

#include <csignal>
#include <iostream>
#include <optional>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/command_line.h"
#include "discovery/platform.h"
#include "ui/main_frame.h"
#include "ui/settings.h"
#include "ui/translations.h"

namespace plim {
namespace {

#ifdef __UNIX__
void CloseOnSignal(int) { static_cast<DiscovererApp*>(wxTheApp)->CloseOnSignal(); }
#endif

}  // namespace

bool DiscovererApp::Initialize(int& argc, wxChar** argv) {
    bool started = false;
    {
        // The library's own complaint ("Unable to initialize GTK+, is
        // DISPLAY set properly?") says less than this line does.
        wxLogNull quiet;
        started = wxApp::Initialize(argc, argv);
    }
    // A command line the library would refuse once started is refused as it
    // would do it (its message and the usage text; exit status 255).
    if (!started && CommandLineIsValid(argc, argv)) {
        std::cerr << "plim-discoverer: needs a graphical session, but no display could be opened "
                     "(DISPLAY or WAYLAND_DISPLAY)\n";
    }
    return started;
}

bool DiscovererApp::OnInit() {
    // The store takes its name from these; the main window is its first user.
    SetVendorName("velmor");
    SetAppName("PlimDiscoverer");
    // Before the command line is read, so that its errors are in the
    // user's language too.
    UseUserLanguage();
    // Windows Sockets 2.2; nothing to start on Linux.
    if (const std::error_code error = StartSocketLayer()) {
        wxMessageBox(wxString::Format(_("Plim/OS Discoverer cannot use the network: the system's sockets did not "
                                        "start (%s)."),
                                      wxString::FromUTF8(ErrorText(error))),
                     "Plim/OS Discoverer", wxOK | wxICON_ERROR);
        return false;
    }
    // Help and version were answered before the library started where they
    // could be written out. Here they come in a box where a program has no
    // console (Windows), as does an option the program does not know, which
    // goes to stderr where there is one.
    if (const std::optional<CommandLineAnswer> answer = AnswerCommandLine(argc, argv)) {
        if (answer->refused && StandardOutputIsOpen()) {
            std::cerr << answer->text.utf8_str();
        } else {
            wxMessageBox(answer->text, "Plim/OS Discoverer", wxOK | (answer->refused ? wxICON_ERROR : wxICON_INFORMATION));
        }
        m_answered = answer->status;
        return true;
    }
    PrepareSettingsStore();

    m_dialogs = std::make_unique<OpenDialogs>();
    auto* frame = new MainFrame("Plim/OS Discoverer");
    m_main_window = frame;
    frame->Show();
#ifdef __UNIX__
    // The library takes the signal and calls back from its event loop, where
    // windows may be touched. (On Windows a window program gets no console
    // events; the end of a session reaches the window as a close request
    // through WM_QUERYENDSESSION and WM_ENDSESSION, which the library turns
    // into close events of its own.)
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) SetSignalHandler(signal, &plim::CloseOnSignal);
#endif
    return true;
}

int DiscovererApp::OnRun() { return m_answered ? *m_answered : wxApp::OnRun(); }

void DiscovererApp::CloseOnSignal() {
    if (m_dialogs) m_dialogs->EndAll();
    // The library's signal check wakes no idle processing: the close (and
    // the window's deletion in idle time) goes through the event queue.
    CallAfter([this] { CloseAfterDialogs(); });
}

void DiscovererApp::CloseAfterDialogs() {
    if (m_dialogs && m_dialogs->Any()) {
        // Their loops are still unwinding, or one opened meanwhile.
        m_dialogs->EndAll();
        CallAfter([this] { CloseAfterDialogs(); });
        return;
    }
    if (m_main_window) {
        m_main_window->Close();
    } else {
        ExitMainLoop();
    }
}

int DiscovererApp::OnExit() {
    m_dialogs.reset();
    ReleaseSettingsStore();
    // The main window, and with it the receiver, is gone.
    StopSocketLayer();
    wxApp::OnExit();
    return 0;
}

}  // namespace plim
