// The program's command line: the library's switches (help, verbose) and
// --version, answered before the library starts GTK, so that --help and
// --version work without a display (over ssh, in scripts).
#pragma once

#include <optional>
#include <ostream>

#include <wx/chartype.h>
#include <wx/string.h>

class wxCmdLineParser;

namespace plim {

// The exit status of a command line the program refuses.
inline constexpr int EXIT_REFUSED = 255;

// Fills `parser` with the program's one-line description and its switches
// (on Windows also "/?" for the help, as Windows programs take it).
void DescribeCommandLine(wxCmdLineParser& parser);

// What the command line asks for instead of the window.
struct CommandLineAnswer {
    int status = 0;        // the exit status
    wxString text;         // the help, the version, or what is wrong and the usage text
    bool refused = false;  // an unknown option or argument
};

// Reads the command line as the library would (after GTK has taken its own
// options out of it) in the user's language: the answer when it asks for
// the help or the version or holds what the program does not know; none
// when the window is to open. Shows nothing itself.
std::optional<CommandLineAnswer> AnswerCommandLine(int argc, wxChar** argv);

// Looks for -h/--help (on Windows also /?) and --version (up to a "--")
// and, when one is there, writes its answer to `out` (help in the user's
// language) and gives the exit status 0. Any other
// argument is left to the library, which sees the command line after GTK
// has taken its own options (e.g. --display) out of it.
std::optional<int> AnswerWithoutWindow(int argc, char** argv, std::ostream& out);

// Without a display, before the library could start: checks the command
// line as the library would once started. On an unknown option or argument
// writes the library's message and the usage text to stderr, in the user's
// language, and gives false.
bool CommandLineIsValid(int argc, wxChar** argv);

// The GNU-style --version text.
const char* VersionText();

}  // namespace plim
