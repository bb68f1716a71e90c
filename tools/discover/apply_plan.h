// plim-discover apply: the plan read and checked, the search as list's, the
// preview, then the set telegrams sent and every device followed to its
// outcome, and the report.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>

#include "discovery/discovery_thread.h"
#include "tools/discover/command_line.h"

namespace plim::cli {

struct ApplyOutcome {
    int status = EXIT_OK;  // the command's exit status
    std::size_t sent = 0;  // set telegrams that went out
    // From the first query until the search ended, from its end until the
    // last telegram went out, and from then until every device was settled.
    std::chrono::steady_clock::duration searched{};
    std::chrono::steady_clock::duration sending{};
    std::chrono::steady_clock::duration settled_after_last{};
};

// Runs `request` with a receiver set up by `receiver`, the preview and the
// report on `out`, messages ("plim-discover: ...") on `errors`.
ApplyOutcome ApplyPlan(const ApplyRequest& request, const DiscoveryThread::Options& receiver, std::ostream& out,
                       std::ostream& errors);

}  // namespace plim::cli
