// The application object: names the settings store, starts the socket
// layer, reads the command line, and opens the main window.
#pragma once

#include <optional>

#include <wx/app.h>

namespace plim {

class DiscovererApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    // At once with the command line's exit status where it asked for the
    // help or the version, or held what the program does not know.
    int OnRun() override;
    int OnExit() override;

private:
    std::optional<int> m_answered;
};

}  // namespace plim
