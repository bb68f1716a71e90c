/*
 * Searches for devices in rounds: each pass of the loop waits for replies, counts who answered the
 * current query and hands the counts to SearchRounds, which decides whether to ask again or end.
 * The request's times bound this, and the replies are reduced to one per device at the end. A pass
 * that woke late draws no conclusion, but its losses are still counted.
 */
#include "tools/discover/list_search.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "model/search_rounds.h"
#include "tools/discover/node_output.h"
#include "tools/discover/reply_collector.h"

namespace plim::cli {
namespace {

// Packs the MAC bytes, first byte highest, into one map key: 02:00:5E:00:00:01 becomes
// 0x02005E000001.
std::uint64_t MacKey(const TelegramBytes& reply) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < MAC_SIZE; ++i) key = key << 8 | reply[MAC_OFFSET + i];
    return key;
}

}  // namespace

bool SearchList(const ListRequest& request, const DiscoveryThread::Options& receiver, ListOutcome& outcome,
                std::string* error) {
    using Clock = SearchRounds::Clock;
    ReplyCollector collector(receiver);
    if (!collector.Start(error)) return false;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + request.timeout;
    // By default 2 s after the start, with `end` at 10 s; never later than `end`.
    const Clock::time_point listened = start + std::min(request.listen_at_least, request.timeout);

    SearchRounds search(request.once ? 1 : SearchRounds::MAX_QUERIES);
    search.Started(start);
    std::vector<TelegramBytes> replies;
    // The query each device last answered.
    std::unordered_map<std::uint64_t, int> answered_in;
    std::size_t answered = 0;
    Clock::time_point last_new_device = start;
    // Woken much later than planned, this process was held (a loaded
    // machine): what the receiver took meanwhile has yet to come, so the
    // search concludes nothing before it had a quiet time to deliver it.
    Clock::time_point not_before{};
    for (;;) {
        Clock::time_point deadline =
            std::min(search.NextDeadline().value_or(search.Ended() ? listened : end), end);
        deadline = std::max(deadline, not_before);
        const ReplyCollector::News news = collector.Wait(deadline);
        const Clock::time_point now = Clock::now();
        const bool woke_late = news.replies.empty() && now > deadline + SearchRounds::QUIET;
        if (woke_late) not_before = now + SearchRounds::QUIET;
        for (const ReceivedReply& reply : news.replies) {
            replies.push_back(reply.telegram);
            // An existing entry is left as it is, so it still holds the query this device answered
            // before. A device thus counts once per query, however often it replies.
            const auto [device, is_new] = answered_in.try_emplace(MacKey(reply.telegram), search.Queries());
            if (is_new) last_new_device = now;
            if (is_new || device->second != search.Queries()) ++answered;
            device->second = search.Queries();
        }
        search.Heard(news.replies.size(), news.lost, answered, answered_in.size(), now);
        if (woke_late) continue;
        search.Advance(now);
        // Past `end` no further query goes out.
        if (search.AskAgain() && now < end) {
            search.AskedAgain(now, collector.Query().Sent());
            answered = 0;
        }
        if ((search.Ended() && now >= listened) || now >= end) break;
    }
    outcome.nodes = LatestByMac(replies);
    outcome.queries = search.Queries();
    outcome.last_lost = search.LastLosses();
    outcome.ended = search.Ended();
    // Zero when no device answered.
    outcome.complete_after = last_new_device - start;
    outcome.took = Clock::now() - start;
    return true;
}

}  // namespace plim::cli
