#include <iostream>

#include "app/command_line.h"
#include "app/discoverer_app.h"
#include "discovery/platform.h"

wxIMPLEMENT_APP_NO_MAIN(plim::DiscovererApp);

int main(int argc, char** argv) {
    // As the library's own main does: a release build (NDEBUG) shows no
    // assertion boxes of the library, e.g. over a damaged settings file.
    wxDISABLE_DEBUG_SUPPORT();
    // Before the library starts GTK (which needs a display) and before
    // anything opens a socket; where the output goes nowhere (a window
    // program started on Windows) the library answers in message boxes.
    if (plim::StandardOutputIsOpen()) {
        if (const auto status = plim::AnswerWithoutWindow(argc, argv, std::cout)) return *status;
    }
    return wxEntry(argc, argv);
}
