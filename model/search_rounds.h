// When a search that completes itself may stop asking, free of windows.
//
// Every device answers every query, once through each card of this
// computer on its segment, and a device that answers again only replaces
// its record. After a query, whatever reached this computer in answer to
// it was either read by the receiver or counted lost (dropped by the
// system on a full receive buffer, refused by the receiver's full store or
// by the full list). So once the answers to a query have stopped coming:
// each (device, card) pair known in this search that was not heard since
// the query went out must have lost at least one datagram, being taken to
// have answered too. If those unheard pairs are at least as many as the
// datagrams counted lost, no device unknown to the search can have
// answered: the list is complete, proven by counting.
//
// Where the count of losses is not exact (a system-wide count on Windows,
// an upper bound only if it counts full-buffer drops at all; or no count),
// the proof holds only for a burst too small to have filled the receive
// buffer; for a larger one the search also asks until a query brings no
// pair it did not know (convergence). Where it cannot conclude, it asks
// again, without emptying anything, at most MAX_QUERIES times.
//
// The caller reports what each query brought with the time it happened,
// calls Advance() at NextDeadline(), and sends a query whenever AskAgain()
// says so.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "discovery/pending_replies.h"

namespace plim {

// What the search's last query has brought so far.
struct QueryTally {
    std::size_t known = 0;     // (device, card) pairs heard in this search
    std::size_t answered = 0;  // of them, those heard since the query went out
    std::size_t new_pairs = 0;  // of them, those first heard since the query went out
    // Every datagram read since the query went out, replies or not: what
    // the receive buffer held of the burst.
    std::uint64_t datagrams = 0;
    DropCounts lost;                    // by the system and the receiver's store since the query
    std::uint64_t refused_by_list = 0;  // new devices the full list refused since the query
    int buffer_bytes = 0;               // the receive buffer granted; 0 when not known

    std::uint64_t Lost() const { return lost.Total() + refused_by_list; }
    bool operator==(const QueryTally&) const = default;
};

class SearchRounds {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MAX_QUERIES = 5;
    // The answers to a query have stopped when nothing came for this long:
    // the longest pause between two replies within one burst of 5,000 to
    // 50,000 answers, with every core of the receiving computer busy, was
    // 7.4 ms (bench/run-complete-list); this leaves room for a receiver that
    // a loaded machine holds for longer, and what is counted later is
    // weighed again.
    static constexpr std::chrono::milliseconds QUIET{250};
    // A query that brought nothing at all is over after this long: devices
    // answer within milliseconds, and the window points at a firewall then.
    static constexpr std::chrono::seconds FIRST_ANSWER_WAIT{3};
    // The most a datagram takes of a receive buffer, whatever the system:
    // Linux charges 768 to 2,304 bytes for a 43-byte datagram, depending on
    // the card's driver. A burst of fewer datagrams than the buffer holds at
    // this cost cannot have filled it.
    static constexpr int MOST_BYTES_PER_DATAGRAM = 4096;

    explicit SearchRounds(int max_queries = MAX_QUERIES) : m_max_queries(max_queries) {}

    // The first query of a new search went out at `at`; whatever an earlier
    // search found no longer counts.
    void Started(Clock::time_point at);
    // The query that AskAgain() asked for went out at `at`, or could not be
    // sent (the search then ends with what it has).
    void AskedAgain(Clock::time_point at, bool sent);
    // The search stops asking, and what it said no longer holds (the rows
    // were emptied, another query went out).
    void Close();

    // What the last query has brought by `at`: after each batch of replies,
    // and whenever a count of losses changed.
    void Heard(const QueryTally& tally, Clock::time_point at);

    // Lets the wait for the answers end when it ends by `now`.
    void Advance(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;

    // The next query is due: send it, then AskedAgain().
    bool AskAgain() const { return m_state == State::ASK_AGAIN; }
    // A query's answers are still coming, or the next query is due.
    bool Running() const { return m_state == State::LISTENING || m_state == State::ASK_AGAIN; }
    // It asks no more: proven complete, or the queries ran out.
    bool Ended() const { return m_state == State::COMPLETE || m_state == State::INCOMPLETE; }
    bool Complete() const { return m_state == State::COMPLETE; }
    bool Incomplete() const { return m_state == State::INCOMPLETE; }
    // Queries sent in this search.
    int Queries() const { return m_queries; }
    int MaxQueries() const { return m_max_queries; }
    // What the last query brought.
    const QueryTally& LastTally() const { return m_tally; }

    // Whether `tally` proves that no unknown device answered its query.
    static bool Proves(const QueryTally& tally);

private:
    enum class State {
        IDLE,        // no search
        LISTENING,   // waiting until the answers to the last query stop
        ASK_AGAIN,   // not proven: the next query is due
        COMPLETE,    // proven complete
        INCOMPLETE,  // not proven in MAX_QUERIES queries
    };

    Clock::time_point Deadline() const;
    void Conclude();

    int m_max_queries;
    State m_state = State::IDLE;
    int m_queries = 0;
    Clock::time_point m_query_at{};
    std::optional<Clock::time_point> m_last_heard;
    // Woken long after the deadline, the caller was held: what the receiver
    // took meanwhile may still be on its way, so nothing is concluded
    // before a further quiet time (once for each news).
    std::optional<Clock::time_point> m_not_before;
    QueryTally m_tally;
};

}  // namespace plim
