// The program's command line: the library's switches (help, verbose) and
// --version, answered before the library starts GTK, so that --help and
// --version work without a display (over ssh, in scripts).
#pragma once

#include <optional>
#include <ostream>

#include <wx/chartype.h>

class wxCmdLineParser;

namespace plim {

// Fills `parser` with the program's one-line description and its switches.
// The application object's own parse uses the same, so that its error
// messages show the same usage text.
void DescribeCommandLine(wxCmdLineParser& parser);

// Looks for -h/--help and --version (up to a "--") and, when one is there,
// writes its answer to `out` (help in the user's language) and gives the
// exit status 0. Any other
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
