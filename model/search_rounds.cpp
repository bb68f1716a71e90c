#include "model/search_rounds.h"

namespace plim {

// Assigning a fresh object also lifts an earlier Close; just the query limit is carried over.
void SearchRounds::Started(Clock::time_point at) {
    *this = SearchRounds(m_max_queries);
    m_state = State::LISTENING;
    m_queries = 1;
    m_query_at = at;
}

void SearchRounds::AskedAgain(Clock::time_point at, bool sent) {
    if (m_state != State::ASK_AGAIN) return;
    if (!sent) {
        m_state = State::INCOMPLETE;
        return;
    }
    m_state = State::LISTENING;
    ++m_queries;
    m_query_at = at;
    m_last_heard.reset();
    m_not_before.reset();
    m_tally = {};
}

void SearchRounds::Close() { *this = SearchRounds(m_max_queries); }

bool SearchRounds::Proves(const QueryTally& tally) {
    // Every pair not heard lost at least one datagram.
    const std::uint64_t unheard = tally.known - std::min(tally.known, tally.answered);
    if (unheard < tally.Lost()) return false;
    const bool exact = tally.lost.counted && tally.lost.scope == DropScope::SOCKET;
    const bool buffer_never_full =
        tally.buffer_bytes > 0 &&
        (tally.datagrams + tally.lost.Total()) * MOST_BYTES_PER_DATAGRAM < static_cast<std::uint64_t>(tally.buffer_bytes);
    return exact || buffer_never_full || tally.new_pairs == 0;
}

void SearchRounds::Heard(const QueryTally& tally, Clock::time_point at) {
    if (m_state == State::IDLE || m_state == State::ASK_AGAIN) return;
    if (tally == m_tally) return;
    // Datagrams that are no answers (this computer's own query coming back)
    // are no sign that answers are still coming.
    const bool answers_came = tally.known != m_tally.known || tally.answered != m_tally.answered ||
                              tally.lost.Total() != m_tally.lost.Total() || tally.refused_by_list != m_tally.refused_by_list;
    m_tally = tally;
    if (!answers_came) return;
    m_last_heard = at;
    m_not_before.reset();
    // What comes after the answers seemed to have stopped belongs to the same
    // query: weighed again once it stops.
    if (Ended()) m_state = State::LISTENING;
}

SearchRounds::Clock::time_point SearchRounds::Deadline() const {
    const Clock::time_point quiet = m_last_heard ? *m_last_heard + QUIET : m_query_at + FIRST_ANSWER_WAIT;
    return m_not_before ? std::max(quiet, *m_not_before) : quiet;
}

void SearchRounds::Advance(Clock::time_point now) {
    if (m_state != State::LISTENING || now < Deadline()) return;
    // Held once since the last news, it waits once more for what may be on
    // its way; held again with nothing new, it concludes.
    if (!m_not_before && now > Deadline() + QUIET) {
        m_not_before = now + QUIET;
        return;
    }
    Conclude();
}

void SearchRounds::Conclude() {
    if (Proves(m_tally)) {
        m_state = State::COMPLETE;
    } else {
        // Asked for more than it may send (a late loss after the last
        // query), it says it could not prove it.
        m_state = m_queries < m_max_queries ? State::ASK_AGAIN : State::INCOMPLETE;
    }
}

std::optional<SearchRounds::Clock::time_point> SearchRounds::NextDeadline() const {
    if (m_state != State::LISTENING) return std::nullopt;
    return Deadline();
}

}  // namespace plim
