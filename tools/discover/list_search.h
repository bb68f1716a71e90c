// plim-discover list's search: the query, then more while answers are lost
// (SearchRounds), bounded by --timeout.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "model/node_info.h"
#include "tools/discover/command_line.h"

namespace plim::cli {

struct ListOutcome {
    std::vector<NodeInfo> nodes;  // each device's latest reply, by MAC
    int queries = 0;
    // Losses counted for the last query: devices may be missing.
    DropCounts last_lost;
    // The search ended by itself (within --timeout): its last query's answers
    // came without a loss, or the queries ran out.
    bool ended = false;
    // Since the first query: until the last device first answered, and
    // until the search was over.
    std::chrono::steady_clock::duration complete_after{};
    std::chrono::steady_clock::duration took{};
};

// Runs the search with a receiver set up by `receiver`; false with the
// reason in `error` when it cannot listen or send.
bool SearchList(const ListRequest& request, const DiscoveryThread::Options& receiver, ListOutcome& outcome,
                std::string* error);

}  // namespace plim::cli
