/*
 * Answers help and version requests and refuses bad command lines, at two stages of the start.
 * AnswerWithoutWindow scans the raw arguments before the library starts and never runs the parser
 * on them. AnswerCommandLine has the library parse them; CommandLineIsValid wraps it for when the
 * library could not start. Translations and message output are process-wide, so two scoped objects
 * swap them and put things back or clear them on leaving.
 */
#include "app/command_line.h"

#include <cstring>
#include <iostream>

#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/translation.h>

#include "discovery/platform.h"
#include "language/catalogues.h"

namespace plim {
namespace {

// The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) for the command
// line's texts, the program's and the library's, for as long as it lives.
class LanguageWithoutWindow {
public:
    LanguageWithoutWindow();
    // Clears whatever translations are installed, not just its own, so this must not live while
    // the application's are in use. AnswerCommandLine therefore leaves the language to its caller.
    ~LanguageWithoutWindow() { wxTranslations::Set(nullptr); }
    LanguageWithoutWindow(const LanguageWithoutWindow&) = delete;
    LanguageWithoutWindow& operator=(const LanguageWithoutWindow&) = delete;
};

LanguageWithoutWindow::LanguageWithoutWindow() {
    wxTranslations::Set(MakeTranslations(LibraryTexts::TRANSLATED).release());  // the library owns it from here
}

// The library's messages of a parse, kept instead of shown.
class KeptMessages : public wxMessageOutput {
public:
    // Set returns the previous target, which the destructor reinstates; the parser's messages
    // reach this object only while it lives.
    KeptMessages() : m_before(wxMessageOutput::Set(this)) {}
    ~KeptMessages() override { wxMessageOutput::Set(m_before); }
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;

    void Output(const wxString& text) override { m_text += text; }
    const wxString& Text() const { return m_text; }

private:
    wxMessageOutput* m_before;
    wxString m_text;
};

// Whole arguments only: a bundled "-hx" does not match and is left to the library's parser.
bool AsksForHelp(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0 ||
           (ThisSystem() == System::WINDOWS && std::strcmp(argument, "/?") == 0);
}

}  // namespace

void DescribeCommandLine(wxCmdLineParser& parser) {
    parser.SetLogo(_("Plim/OS Discoverer finds the Plim/OS devices on the local network and changes their network "
                     "settings."));
    // The library's own two switches, in its own words and catalogue.
    parser.AddSwitch("h", "help", wxGetTranslation("show this help message"), wxCMD_LINE_OPTION_HELP);
    // The library takes "/" for "-" on Windows.
    if (ThisSystem() == System::WINDOWS) parser.AddSwitch("?", "", "", wxCMD_LINE_OPTION_HELP | wxCMD_LINE_HIDDEN);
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

// The first match wins and later arguments go unchecked: "--version --bogus" gives 0 here, while
// AnswerCommandLine would refuse it with 255.
std::optional<int> AnswerWithoutWindow(int argc, char** argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (AsksForHelp(argument)) {
            // Must precede DescribeCommandLine, which looks its texts up as it adds them.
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

std::optional<CommandLineAnswer> AnswerCommandLine(int argc, wxChar** argv) {
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    const KeptMessages kept;
    // Parse gives 0 for a good line, -1 for help and a positive number for errors.
    switch (parser.Parse(true)) {
        case 0: break;
        case -1: return CommandLineAnswer{0, parser.GetUsageString(), false};
        default: {
            // The library says what is wrong after the usage text; it comes first here.
            const wxString usage = parser.GetUsageString();
            wxString text = kept.Text();
            // With usage U and message E, the kept text UE becomes E, a newline, then U.
            if (text.StartsWith(usage)) text = text.Mid(usage.length()) + "\n" + usage;
            return CommandLineAnswer{EXIT_REFUSED, text, true};
        }
    }
    if (parser.Found("version")) return CommandLineAnswer{0, VersionText(), false};
    if (parser.Found("verbose")) wxLog::SetVerbose(true);
    return std::nullopt;
}

// Help and version count as valid, since only a refusal gives false.
bool CommandLineIsValid(int argc, wxChar** argv) {
    const LanguageWithoutWindow language;
    const std::optional<CommandLineAnswer> answer = AnswerCommandLine(argc, argv);
    if (!answer || !answer->refused) return true;
    std::cerr << answer->text.utf8_str();
    return false;
}

}  // namespace plim
