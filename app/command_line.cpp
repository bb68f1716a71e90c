#include "app/command_line.h"

#include <cstring>

#include <wx/cmdline.h>
#include <wx/translation.h>

#include "language/catalogues.h"

namespace plim {
namespace {

// The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) for the command
// line's texts, the program's and the library's, for as long as it lives.
class LanguageWithoutWindow {
public:
    LanguageWithoutWindow();
    ~LanguageWithoutWindow() { wxTranslations::Set(nullptr); }
    LanguageWithoutWindow(const LanguageWithoutWindow&) = delete;
    LanguageWithoutWindow& operator=(const LanguageWithoutWindow&) = delete;
};

LanguageWithoutWindow::LanguageWithoutWindow() {
    wxTranslations::Set(MakeTranslations(LibraryTexts::TRANSLATED).release());  // the library owns it from here
}

}  // namespace

void DescribeCommandLine(wxCmdLineParser& parser) {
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
            const LanguageWithoutWindow language;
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

bool CommandLineIsValid(int argc, wxChar** argv) {
    const LanguageWithoutWindow language;
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    // Says what is wrong and shows the usage text, on stderr.
    return parser.Parse(true) == 0;
}

}  // namespace plim
