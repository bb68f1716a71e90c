#include "app/discoverer_app.h"

#include <iostream>

#include <wx/cmdline.h>
#include <wx/log.h>

#include "app/command_line.h"
#include "ui/main_frame.h"
#include "ui/settings.h"
#include "ui/translations.h"

namespace plim {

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
    // Sockets need no start-up here. Help and version were answered before
    // the library started; anything unknown is refused with the usage text
    // on stderr.
    if (!wxApp::OnInit()) return false;
    PrepareSettingsStore();

    auto* frame = new MainFrame("Plim/OS Discoverer");
    frame->Show();
    return true;
}

void DiscovererApp::OnInitCmdLine(wxCmdLineParser& parser) { DescribeCommandLine(parser); }

int DiscovererApp::OnExit() {
    ReleaseSettingsStore();
    wxApp::OnExit();
    return 0;
}

}  // namespace plim
