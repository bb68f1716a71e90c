// One thing the status line says: its text (translated, UTF-8), how
// serious it is and what the user can do about it, so that every place
// that shows it (the status line, an information bar) can show it alike.
#pragma once

#include <string>

namespace plim {

struct StatusMessage {
    enum class Kind {
        PROGRESS,  // something is under way
        DONE,      // something went as it should
        WARNING,   // something may be missing or did not happen
        PROBLEM,   // the program cannot do its work until the cause goes
    };
    enum class Action {
        NONE,
        SEARCH_AGAIN,         // F5 may help
        READ_MANUAL,          // the manual's section `section` explains it
        SHOW_NOT_ANSWERING,   // the rows of the devices it speaks of can be shown
    };

    std::string text;
    Kind kind = Kind::PROGRESS;
    Action action = Action::NONE;
    // With READ_MANUAL: the anchor of the manual's section ("many-devices").
    std::string section = {};
    // The search's own course ("asking again", "All 20 devices answered"),
    // said while rows come and go: the window shows it where showing it
    // moves nothing under the user's pointer (the status line).
    bool routine = false;

    bool operator==(const StatusMessage&) const = default;
};

}  // namespace plim
