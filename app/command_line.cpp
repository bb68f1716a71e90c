#include "app/command_line.h"

#include <cstring>

#include <wx/cmdline.h>
#include <wx/translation.h>

namespace plim {

void DescribeCommandLine(wxCmdLineParser& parser) {
    // Translated once the application has loaded the catalogues (its own
    // parse); --help is answered before that, in English.
    parser.SetLogo(_("Plim/OS Discoverer finds the Plim/OS devices on the local network and changes their network "
                     "settings."));
    // The library's own two switches, in its own words and catalogue.
    parser.AddSwitch("h", "help", wxGetTranslation("show this help message"), wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "verbose", wxGetTranslation("generate verbose log messages"));
    parser.AddSwitch("", "version", _("show the version and the licence"));
}

const char* VersionText() {
    return "plim-discoverer (Plim/OS Discoverer) " PLIM_VERSION "\n"
           "Copyright (C) 2026 Velmor\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            wxCmdLineParser parser(argc > 0 ? 1 : 0, argv);
            DescribeCommandLine(parser);
            out << parser.GetUsageString().utf8_str();
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            out << VersionText();
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace plim
