// The user's manual that Help opens: an HTML page a language, made at build
// time from docs/manual, with a page for each section the program opens
// directly (a browser is handed a local file without its "#section", so
// that page leads on to the section).
#pragma once

#include <string>

#include <wx/string.h>

class wxWindow;

namespace plim {

// The anchor ids of the sections the program opens, the same in every
// language of the manual.
namespace manual_section {
inline constexpr const char* FIRST_START = "first-start";
inline constexpr const char* MAIN_WINDOW = "main-window";
inline constexpr const char* MANY_DEVICES = "many-devices";
inline constexpr const char* SETUP_WINDOW = "setup-window";
inline constexpr const char* FOLLOWING_A_DEVICE = "following-a-device";
inline constexpr const char* FIREWALL_LINUX = "firewall-linux";
inline constexpr const char* FIREWALL_WINDOWS = "firewall-windows";
inline constexpr const char* PORT_IN_USE = "port-in-use";
inline constexpr const char* NO_NETWORK_CARD = "no-network-card";
inline constexpr const char* COMMAND_LINE = "command-line";
inline constexpr const char* TROUBLESHOOTING = "troubleshooting";
inline constexpr const char* KEYBOARD = "keyboard";
}  // namespace manual_section

// Every one of them.
inline constexpr const char* MANUAL_SECTIONS[] = {
    manual_section::FIRST_START,      manual_section::MAIN_WINDOW,        manual_section::MANY_DEVICES,
    manual_section::SETUP_WINDOW,     manual_section::FOLLOWING_A_DEVICE, manual_section::FIREWALL_LINUX,
    manual_section::FIREWALL_WINDOWS, manual_section::PORT_IN_USE,        manual_section::NO_NETWORK_CARD,
    manual_section::COMMAND_LINE,     manual_section::TROUBLESHOOTING,    manual_section::KEYBOARD,
};

// The language of the manual to open: that of the windows' texts where the
// manual is there in it ("de" for a German interface), else "en".
std::string ManualLanguage();

// The manual's page in ManualLanguage(), or with `section` (an anchor id)
// the page that leads to that section: installed in the package's doc
// folder, beside the program (as on Windows), or made in this program's
// build tree. Empty when there is none.
wxString ManualPage(const std::string& section = {});

// Opens the manual (at `section`) in the web browser. When the page is
// missing, or no browser can be started, says so in a message over `parent`
// that names what is missing; true when a browser was started.
bool OpenManual(wxWindow* parent, const std::string& section = {});

// The label of the button that opens `section` (a message's
// StatusMessage::section): "&Firewall help" for either firewall's section,
// translated; "&Manual" for the whole manual or a section without a label
// of its own.
wxString ManualButtonLabel(const std::string& section);

}  // namespace plim
