#include "tools/discover/list_search.h"

#include <algorithm>

#include "tools/discover/command_search.h"

namespace plim::cli {

bool SearchList(const ListRequest& request, const DiscoveryThread::Options& receiver, ListOutcome& outcome,
                std::string* error) {
    using Clock = CommandSearch::Clock;
    Search::Options options;
    options.max_queries = request.once ? 1 : SearchRounds::MAX_QUERIES;
    CommandSearch command(receiver, options);
    if (!command.Start(error)) return false;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + request.timeout;
    const Clock::time_point listened = start + std::min(request.listen_at_least, request.timeout);

    const Search& search = command.Searching();
    std::size_t devices = 0;
    Clock::time_point last_new_device = start;
    const auto done = [&] {
        const Clock::time_point now = Clock::now();
        if (command.Nodes().DeviceCount() != devices) {
            devices = command.Nodes().DeviceCount();
            last_new_device = now;
        }
        return search.Rounds().Ended() && now >= listened;
    };
    // Woken when the least time is listened too: a search that ended before
    // has nothing due that would wake it.
    if (!command.RunUntil(done, listened)) command.RunUntil(done, end);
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
