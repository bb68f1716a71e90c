// The application object: names the settings store, starts the socket
// layer, lets the library read the command line, and opens the main window.
#pragma once

#include <wx/app.h>

namespace plim {

class DiscovererApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    int OnExit() override;
};

}  // namespace plim
