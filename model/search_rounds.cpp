/*
 * Steps a search through its states from calls that carry their own time; it reads no clock and
 * sends nothing itself. Started begins to listen, Heard moves the deadline, and Advance judges the
 * query once that deadline is reached: complete, due to be asked again, or out of queries.
 * AskedAgain then opens the next round with fresh loss counts. Messages turns the state and counts
 * into status texts.
 */
#include "model/search_rounds.h"

#include <string>

#include "model/translatable.h"

namespace plim {

// Assigning a fresh object also lifts an earlier Close; just the query limit is carried over.
void SearchRounds::Started(Clock::time_point at) {
    *this = SearchRounds(m_max_queries);
    m_state = State::LISTENING;
    m_queries = 1;
    m_query_at = at;
}

void SearchRounds::AskedAgain(Clock::time_point at, bool sent) {
    // Close may have ended the search in the meantime, and a late report must not revive it.
    if (m_state != State::ASK_AGAIN) return;
    if (!sent) {
        m_state = State::INCOMPLETE;
        return;
    }
    m_state = State::LISTENING;
    ++m_queries;
    m_query_at = at;
    // Without this the deadline would still follow the previous query's last answer and could
    // already have passed.
    m_last_heard.reset();
    m_lost = {};
    m_answered = 0;
}

void SearchRounds::Close() {
    if (Running()) m_state = State::IDLE;
    m_closed = true;
}

void SearchRounds::Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known,
                         Clock::time_point at) {
    if (m_closed || m_state == State::IDLE) return;
    const bool more_lost = lost.Total() > m_lost.Total();
    // A changed loss count also shows that answers are arriving, so it extends the wait even with
    // no reply taken.
    if (replies > 0 || !(lost == m_lost)) m_last_heard = at;
    m_lost = lost;
    m_answered = answered;
    m_known = known;
    // Losses after the answers seemed to have stopped belong to the same
    // query: "every device answered" no longer holds.
    if (m_state == State::COMPLETE && more_lost) m_state = State::LISTENING;
}

SearchRounds::Clock::time_point SearchRounds::Deadline() const {
    // A query sent at 0 s waits until 3 s; a reply at 20 ms brings that forward to 270 ms.
    return m_last_heard ? *m_last_heard + QUIET : m_query_at + FIRST_ANSWER_WAIT;
}

void SearchRounds::Advance(Clock::time_point now) {
    if (m_state != State::LISTENING || now < Deadline()) return;
    if (m_lost.Total() == 0) {
        m_state = State::COMPLETE;
    } else {
        // With a limit of 5, losses in the fourth query ask for a fifth, and losses in the fifth
        // end the search.
        m_state = m_queries < m_max_queries ? State::ASK_AGAIN : State::INCOMPLETE;
    }
}

std::optional<SearchRounds::Clock::time_point> SearchRounds::NextDeadline() const {
    if (m_state != State::LISTENING) return std::nullopt;
    return Deadline();
}

std::vector<StatusMessage> SearchRounds::Messages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    std::vector<StatusMessage> messages;
    switch (m_state) {
        case State::LISTENING:
        case State::ASK_AGAIN: {
            // A query that is due but not yet sent counts already, so the text reads 2 of 5 both
            // before and after AskedAgain.
            const int query = m_state == State::ASK_AGAIN ? m_queries + 1 : m_queries;
            if (query > 1) {
                messages.push_back({FilledIn(TranslatedNow("Answers were lost: asking again (%s of %s)…"),
                                             {std::to_string(query), std::to_string(m_max_queries)}),
                                    Kind::PROGRESS, Action::NONE, true});
            }
            break;
        }
        case State::COMPLETE:
            // No answer at all is not "every device": the window's firewall
            // hint tells of that.
            if (m_answered == 0) break;
            messages.push_back({FilledIn(TranslatedNowPlural("%s device answered", "All %s devices answered", m_answered),
                                         {std::to_string(m_answered)}),
                                Kind::DONE, Action::NONE, true});
            if (m_known > m_answered) {
                // The check above keeps this unsigned difference from wrapping; 12 known and 10
                // answered give 2.
                const std::size_t silent = m_known - m_answered;
                messages.push_back({FilledIn(TranslatedNowPlural("%s device listed earlier did not answer this time",
                                                                 "%s devices listed earlier did not answer this time",
                                                                 silent),
                                             {std::to_string(silent)}),
                                    Kind::WARNING, Action::NONE});
            }
            break;
        case State::INCOMPLETE:
            messages.push_back(
                {FilledIn(TranslatedNowPlural(
                              "Some devices may still be missing: answers were lost in %s query — see README, "
                              "Many devices",
                              "Some devices may still be missing: answers were lost in %s queries — see README, "
                              "Many devices",
                              static_cast<std::uint64_t>(m_queries)),
                          {std::to_string(m_queries)}),
                 Kind::WARNING, Action::READ_MANUAL});
            break;
        case State::IDLE:
            break;
    }
    return messages;
}

}  // namespace plim
