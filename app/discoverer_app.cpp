#include "app/discoverer_app.h"

#include "ui/main_frame.h"
#include "ui/settings.h"

namespace plim {

bool DiscovererApp::OnInit() {
    // The store takes its name from these; the main window is its first user.
    SetVendorName("velmor");
    SetAppName("PlimDiscoverer");
    // Sockets need no start-up here. The library's own switches only: help
    // and verbose; anything else is refused with its usage text on stderr.
    if (!wxApp::OnInit()) return false;
    PrepareSettingsStore();

    auto* frame = new MainFrame("Plim/OS Discoverer");
    frame->Show();
    return true;
}

int DiscovererApp::OnExit() {
    ReleaseSettingsStore();
    wxApp::OnExit();
    return 0;
}

}  // namespace plim
