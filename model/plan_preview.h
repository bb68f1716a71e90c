// What a plan changes, a line a device, before anything is sent: the
// window's preview list and plim-discover apply's table show the same.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/planned_change.h"

namespace plim {

struct PreviewItem {
    enum class Action {
        SEND,       // its set telegram goes out
        UNCHANGED,  // it has the planned values already: nothing is sent
        NOT_FOUND,  // it did not answer the search: nothing is sent
    };

    std::size_t line = 0;  // its line in a plan file; 0 for a range
    std::string mac;       // as replies write it
    std::string host;      // its name as VisibleHost shows it; empty when not found
    Action action = Action::SEND;
    // "IP 198.18.0.11 → 198.18.0.51, Host "press-1" → "press-9"", or why
    // nothing changes (translated).
    std::string change;
    // Its change in the plan, with its problems; null when not found.
    const PlannedChange* planned = nullptr;
};

// The plan's devices by their lines in the file (a range in the order it
// was assigned), those not found among them; valid while `plan` is.
std::vector<PreviewItem> PreviewItems(const Plan& plan);

// What `change` changes, "IP 198.18.0.11 → 198.18.0.51, Host "a" → "b"":
// the setup window's line names, host names quoted as VisibleHost shows
// them. Empty when it changes nothing.
std::string ChangesText(const PlannedChange& change);

}  // namespace plim
