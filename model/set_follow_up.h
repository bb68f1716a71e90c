// Following a device after a set telegram, free of windows: whether its
// answers show the values sent, and when to ask it again.
//
// Many devices apply new settings only after a restart: their next answer
// still shows the old values, or none comes while they restart. So when no
// answer of the device within ANSWER_WAIT of the set telegram shows the
// values sent, the follow-up keeps asking — a query 2 s, then 3 s after the
// last one, then every 4 s — until the device answers with them, for at most
// LONGEST after the set telegram. Never more than 4 s between queries: a
// device that answers with its new values is confirmed within 5 s of doing
// so. Any query counts, so the follow-up waits for one only as long as no
// other went out.
//
// The caller reports what happens with the time it happened, calls Advance()
// at NextDeadline(), and sends a query whenever QueryDue() says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "discovery/telegram.h"
#include "model/status_message.h"

namespace plim {

class SetFollowUp {
public:
    using Clock = std::chrono::steady_clock;
    // How long the device's answers to the query that follows a set
    // telegram at once are waited for before the follow-up starts asking.
    static constexpr std::chrono::seconds ANSWER_WAIT{3};
    // How long after the set telegram the follow-up gives up ("2 minutes"
    // in its texts).
    static constexpr std::chrono::seconds LONGEST{120};

    // `answer_wait` and `longest` take the place of ANSWER_WAIT and LONGEST
    // (plim-discover set's --timeout and --wait).
    explicit SetFollowUp(Clock::duration answer_wait = ANSWER_WAIT, Clock::duration longest = LONGEST)
        : m_answer_wait(answer_wait), m_longest(longest) {}

    // A set telegram the user agreed to, and whether it went out; it takes
    // the place of any earlier one.
    void SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at);
    // No more report and no more queries (F5, a setup window opened).
    void Forget();
    // Each reply taken, in arrival order.
    void ReplyArrived(const TelegramBytes& reply, Clock::time_point at);
    // Any query that went out, the follow-up's own or another.
    void QuerySent(Clock::time_point at);

    // Lets every wait that ends by `now` end.
    void Advance(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;
    // A query is due: send one, then QuerySent().
    bool QueryDue() const { return m_state == State::FOLLOWING && m_query_due; }
    // It waits for the device to show the values sent.
    bool Waiting() const { return m_state == State::WAITING || m_state == State::FOLLOWING; }
    // The device answered with the values sent, this long after the set
    // telegram.
    bool Confirmed() const { return m_state == State::CONFIRMED; }
    Clock::duration ConfirmedAfter() const { return m_confirmed_after; }

    std::vector<StatusMessage> Messages() const;

private:
    enum class State { NONE, WAITING, FOLLOWING, CONFIRMED, NOT_CONFIRMED, NOT_SENT };

    Clock::time_point NextQueryAt() const;

    Clock::duration m_answer_wait;
    Clock::duration m_longest;
    State m_state = State::NONE;
    TelegramBytes m_set{};
    Clock::time_point m_set_at{};
    Clock::time_point m_last_query_at{};
    int m_queries_asked = 0;  // by the follow-up itself
    bool m_query_due = false;
    bool m_device_answered = false;  // since the set telegram, with any values
    bool m_confirmed_while_following = false;
    Clock::duration m_confirmed_after{};
};

}  // namespace plim
