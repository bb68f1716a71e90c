// A search that completes itself, free of windows: when to ask the devices
// again, and what can be said of their answers.
//
// Every device answers every query, and a device that answers again only
// replaces its record. So when answers to a query were lost (dropped by the
// system because the receive buffer was full, or refused by the receiver's
// full store), the search asks again, without emptying anything: devices
// that answer again replace their records, the missing ones appear. It asks
// once the answers to its last query have stopped coming for QUIET, and only
// when some of them were lost, until one query's answers come in without a
// loss or MAX_QUERIES went out. "Every device answered" is said only of a
// query none of whose answers were lost, and taken back when a loss is
// counted for that query later (its burst went on longer than QUIET).
//
// The caller reports what happens with the time it happened, calls Advance()
// at NextDeadline(), and sends a query whenever AskAgain() says so.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "discovery/pending_replies.h"
#include "model/status_message.h"

namespace plim {

class SearchRounds {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MAX_QUERIES = 5;
    // The answers to a query have stopped when nothing came for this long:
    // the longest pause between two replies within one burst of 5,000 to
    // 50,000 answers, with every core of the receiving computer busy, was
    // 7.4 ms (bench/run-complete-list); this leaves room for a receiver that
    // a loaded machine holds for longer, and a loss counted later still
    // takes "every device answered" back.
    static constexpr std::chrono::milliseconds QUIET{250};
    // A query that brought nothing at all is over after this long: devices
    // answer within milliseconds, and the window points at a firewall then.
    static constexpr std::chrono::seconds FIRST_ANSWER_WAIT{3};

    explicit SearchRounds(int max_queries = MAX_QUERIES) : m_max_queries(max_queries) {}

    // The first query of a new search went out at `at` (or was learnt of
    // then); whatever an earlier search found no longer counts.
    void Started(Clock::time_point at);
    // The query that AskAgain() asked for went out at `at`, or could not be
    // sent (the search then ends with what it has).
    void AskedAgain(Clock::time_point at, bool sent);
    // A query that is not the search's went out: the search asks no more,
    // and what it said stays said of its own last query.
    void Close();

    // What the search's last query has brought by `at`: `replies` taken just
    // now (none when only the drop count changed), the losses counted since
    // the query went out, the devices that answered it and every device
    // known.
    void Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known,
               Clock::time_point at);

    // Lets the wait for the answers end when it ends by `now`.
    void Advance(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;

    // The next query is due: send it, then AskedAgain().
    bool AskAgain() const { return m_state == State::ASK_AGAIN; }
    // A query's answers are still coming, or the next query is due.
    bool Running() const { return m_state == State::LISTENING || m_state == State::ASK_AGAIN; }
    // The search is over: its last query's answers came without a loss, or
    // the queries ran out; none is under way.
    bool Ended() const { return m_state == State::COMPLETE || m_state == State::INCOMPLETE; }
    bool Complete() const { return m_state == State::COMPLETE; }
    // Queries sent in this search.
    int Queries() const { return m_queries; }
    // The losses counted for the last query.
    const DropCounts& LastLosses() const { return m_lost; }

    std::vector<StatusMessage> Messages() const;

private:
    enum class State {
        IDLE,        // no search
        LISTENING,   // waiting until the answers to the last query stop
        ASK_AGAIN,   // answers were lost: the next query is due
        COMPLETE,    // the last query's answers came without a loss
        INCOMPLETE,  // answers were lost in every query
    };

    Clock::time_point Deadline() const;

    int m_max_queries;
    State m_state = State::IDLE;
    bool m_closed = false;
    int m_queries = 0;
    Clock::time_point m_query_at{};
    std::optional<Clock::time_point> m_last_heard;
    DropCounts m_lost;
    std::size_t m_answered = 0;
    std::size_t m_known = 0;
};

}  // namespace plim
