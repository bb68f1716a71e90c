/*
 * Follows one set telegram through a small state machine. A sent telegram starts in WAITING, moves
 * to FOLLOWING when the first wait ends and finishes as CONFIRMED or NOT_CONFIRMED; one that
 * failed goes straight to NOT_SENT. Time moves the state in Advance() alone, while a reply can
 * confirm it in ReplyArrived(). Nothing is sent from here: the caller sees that a query is due,
 * sends it and reports it with QuerySent(), which sets the base for the next interval.
 */
#include "model/set_follow_up.h"

#include <algorithm>
#include <array>
#include <string>

#include "discovery/address_text.h"
#include "model/set_telegram.h"
#include "model/translatable.h"

namespace plim {
namespace {

using namespace std::chrono_literals;

// Between one query and the follow-up's next: 2 s, 3 s, then 4 s on.
constexpr std::array<std::chrono::seconds, 3> INTERVALS = {2s, 3s, 4s};

// The MAC compared is the one the set telegram carries. If that telegram changes the MAC, replies
// still bearing the old one do not match.
bool SameDevice(const TelegramBytes& reply, const TelegramBytes& set) {
    return std::ranges::equal(DiscoveryTelegram(reply).Mac(), DiscoveryTelegram(set).Mac());
}

}  // namespace

// Assigning a fresh object drops all that is left of an earlier telegram, such as its query count
// and answer flag, and keeps the two durations given at construction.
void SetFollowUp::SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at) {
    *this = SetFollowUp(m_answer_wait, m_longest);
    m_set = set;
    m_set_at = at;
    // Gives the intervals a base even if no query is reported. With the default waits, a telegram
    // at 0 s and no later query, FOLLOWING begins at 3 s; the first interval ended at 2 s, so a
    // query is due at once.
    m_last_query_at = at;
    m_state = sent ? State::WAITING : State::NOT_SENT;
}

void SetFollowUp::Forget() { *this = SetFollowUp(m_answer_wait, m_longest); }

void SetFollowUp::ReplyArrived(const TelegramBytes& reply, Clock::time_point at) {
    // Ends overdue waits first: with the default limit, a reply 121 s after the telegram finds
    // NOT_CONFIRMED and no longer counts, and one after 4 s finds FOLLOWING.
    Advance(at);
    if (!Waiting() || !SameDevice(reply, m_set)) return;
    // Set before the values are compared, since the texts tell a device that answers with other
    // values from one that is silent.
    m_device_answered = true;
    if (!ShowsSetValues(reply, m_set)) return;
    // Must be read before the state is overwritten below; it decides whether the report names the
    // seconds taken.
    m_confirmed_while_following = m_state == State::FOLLOWING;
    m_confirmed_after = at - m_set_at;
    m_state = State::CONFIRMED;
    m_query_due = false;
}

void SetFollowUp::QuerySent(Clock::time_point at) {
    m_last_query_at = at;
    // Any query reported while FOLLOWING moves on to the next interval, whoever asked for it. In
    // other states just the time is noted.
    if (m_state == State::FOLLOWING) ++m_queries_asked;
    m_query_due = false;
}

SetFollowUp::Clock::time_point SetFollowUp::NextQueryAt() const {
    // The index stops at the last entry: counts 0, 1 and 2 give 2 s, 3 s and 4 s, and a count of 7
    // still gives 4 s.
    const auto step = static_cast<std::size_t>(std::min<int>(m_queries_asked, INTERVALS.size() - 1));
    return m_last_query_at + INTERVALS[step];
}

void SetFollowUp::Advance(Clock::time_point now) {
    // There is no return here, so one late call can pass through several states: a first call at
    // 130 s goes from WAITING through FOLLOWING to NOT_CONFIRMED.
    if (m_state == State::WAITING && now >= m_set_at + m_answer_wait) m_state = State::FOLLOWING;
    if (m_state != State::FOLLOWING) return;
    // The limit is tested before the interval, so no query falls due at or after the end.
    if (now >= m_set_at + m_longest) {
        m_state = State::NOT_CONFIRMED;
        m_query_due = false;
    } else if (now >= NextQueryAt()) {
        m_query_due = true;
    }
}

std::optional<SetFollowUp::Clock::time_point> SetFollowUp::NextDeadline() const {
    switch (m_state) {
        case State::WAITING: return m_set_at + m_answer_wait;
        case State::FOLLOWING: {
            const Clock::time_point end = m_set_at + m_longest;
            // A query already due waits for the caller, not for the clock.
            return m_query_due ? end : std::min(end, NextQueryAt());
        }
        default: return std::nullopt;
    }
}

std::vector<StatusMessage> SetFollowUp::Messages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    const std::string mac = FormatMac(DiscoveryTelegram(m_set).Mac());
    const auto said = [&](const std::string& translated, Kind kind) {
        return std::vector<StatusMessage>{{FilledIn(translated, {mac}), kind, Action::NONE}};
    };
    switch (m_state) {
        case State::WAITING: return said(TranslatedNow("Settings sent to %s, waiting for its answer"), Kind::PROGRESS);
        case State::FOLLOWING:
            return m_device_answered
                       ? said(TranslatedNow("Settings for %s not shown yet: the device still answers with other values; asking "
                              "again every few seconds for up to 2 minutes…"),
                              Kind::PROGRESS)
                       : said(TranslatedNow("Settings for %s not shown yet: the device has not answered since (it may be "
                              "restarting); asking again every few seconds for up to 2 minutes…"),
                              Kind::PROGRESS);
        case State::CONFIRMED: {
            if (!m_confirmed_while_following) {
                return said(TranslatedNow("Settings for %s confirmed: the device shows them"), Kind::DONE);
            }
            // Rounded to the nearest second, so 4.6 s is reported as 5. This text has two places
            // to fill, which `said` does not provide for.
            const auto seconds = std::chrono::round<std::chrono::seconds>(m_confirmed_after).count();
            return {{FilledIn(TranslatedNow("Settings for %s confirmed after %s s: the device answers with them"),
                              {mac, std::to_string(seconds)}),
                     Kind::DONE, Action::NONE}};
        }
        case State::NOT_CONFIRMED:
            return m_device_answered
                       ? said(TranslatedNow("Settings for %s not confirmed: in 2 minutes the device answered only with other "
                              "values"),
                              Kind::WARNING)
                       : said(TranslatedNow("Settings for %s not confirmed: the device did not answer within 2 minutes"),
                              Kind::WARNING);
        case State::NOT_SENT:
            return said(TranslatedNow("Settings for %s not sent: sending failed on every network card"), Kind::PROBLEM);
        case State::NONE: break;
    }
    return {};
}

}  // namespace plim
