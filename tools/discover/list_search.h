// plim-discover list's search: the query, then more while the list cannot
// be proven complete, bounded by --timeout.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "model/node_info.h"
#include "model/search_rounds.h"
#include "tools/discover/command_line.h"
#include "tools/discover/command_search.h"

namespace plim::cli {

struct ListOutcome {
    std::vector<NodeInfo> nodes;  // each device's latest reply, by MAC
    int queries = 0;
    // The counts proved that no device answered unheard.
    bool proven = false;
    // What the last query brought: with losses, devices may be missing.
    QueryTally last;
    // The list was full: devices beyond it were not listed.
    bool list_full = false;
    // Since the first query: until the last device first answered, and
    // until the search was over.
    std::chrono::steady_clock::duration complete_after{};
    std::chrono::steady_clock::duration took{};
};

// Lets the started `command` search as list does: at least
// `listen_at_least` from now (devices that answer late are listed too),
// then until a query's answers came without a loss, never longer than
// `timeout`. `watch`, when given, looks at each step.
void ListenAsList(CommandSearch& command, std::chrono::milliseconds listen_at_least, std::chrono::milliseconds timeout,
                  const std::function<void()>& watch = {});

// Runs the search with a receiver set up by `receiver`; false with the
// reason in `error` when it cannot listen or send.
bool SearchList(const ListRequest& request, const DiscoveryThread::Options& receiver, ListOutcome& outcome,
                std::string* error);

}  // namespace plim::cli
