/*
 * Carries out the search of the list command and gathers its result. SearchList starts a
 * CommandSearch, lets ListenAsList decide when to stop, and copies what was found into the
 * outcome.
 */
#include "tools/discover/list_search.h"

#include <algorithm>

#include "tools/discover/command_search.h"

namespace plim::cli {

void ListenAsList(CommandSearch& command, std::chrono::milliseconds listen_at_least, std::chrono::milliseconds timeout,
                  const std::function<void()>& watch) {
    using Clock = CommandSearch::Clock;
    const Clock::time_point start = Clock::now();
    // The upper limit wins: listening for 2 s with a timeout of 1 s gives 1 s.
    const Clock::time_point listened = start + std::min(listen_at_least, timeout);
    const Search& search = command.Searching();
    const auto done = [&] {
        // Called before the test, so it runs at every step, also while queries are still going on.
        if (watch) watch();
        return search.Rounds().Ended() && Clock::now() >= listened;
    };
    // Nothing wakes the search at `listened` by itself (an ended search
    // waits for nothing): the first run ends there at the latest.
    if (!command.RunUntil(done, listened)) command.RunUntil(done, start + timeout);
}

bool SearchList(const ListRequest& request, const DiscoveryThread::Options& receiver, ListOutcome& outcome,
                std::string* error) {
    using Clock = CommandSearch::Clock;
    Search::Options options;
    options.max_queries = request.once ? 1 : SearchRounds::MAX_QUERIES;
    CommandSearch command(receiver, options);
    if (!command.Start(error)) return false;
    const Clock::time_point start = Clock::now();
    const Search& search = command.Searching();
    std::size_t devices = 0;
    // Begins at the start, so complete_after is zero when no device answers.
    Clock::time_point last_new_device = start;
    ListenAsList(command, request.listen_at_least, request.timeout, [&] {
        if (command.Nodes().DeviceCount() != devices) {
            devices = command.Nodes().DeviceCount();
            last_new_device = Clock::now();
        }
    });
    // Copied, because the node list goes with `command` at the end. Records are appended, so the
    // caller passes a fresh outcome.
    for (const NodeRecord& record : command.Nodes().AllRecords()) outcome.nodes.push_back(*record);
    outcome.queries = search.Rounds().Queries();
    outcome.proven = search.Rounds().Complete();
    outcome.last = search.Rounds().LastTally();
    outcome.list_full = command.Nodes().Refused() > 0;
    outcome.complete_after = last_new_device - start;
    outcome.took = Clock::now() - start;
    return true;
}

}  // namespace plim::cli
