// Following devices after set telegrams, free of windows: whether their
// answers show the values sent, and when to ask them again.
//
// Many devices apply new settings only after a restart: their next answer
// still shows the old values, or none comes while they restart. So when no
// answer of a device within ANSWER_WAIT of its set telegram shows the values
// sent, the follow-up keeps asking — a query 2 s, then 3 s after the last
// one, then every 4 s — until the device answers with them, for at most
// LONGEST after its set telegram. Never more than 4 s between queries: a
// device that answers with its new values is confirmed within 5 s of doing
// so. Any query counts, so the follow-up waits for one only as long as no
// other went out.
//
// Every device answers every query, so one schedule of queries serves any
// number of devices: each set telegram added is a target of its own (a new
// one for the same MAC takes the place of the earlier), and following 1,000
// costs the queries that following one does. A reply is one look-up by MAC
// and changes only its own device; Advance() and NextDeadline() look at
// every device, which the caller does at the deadlines only (tens of µs for
// 10,000 devices).
//
// The caller reports what happens with the time it happened, calls Advance()
// at NextDeadline(), and sends a query whenever QueryDue() says so.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "discovery/telegram.h"
#include "model/status_message.h"

namespace plim {

class SetFollowUp {
public:
    using Clock = std::chrono::steady_clock;
    // How long a device's answers to the query that follows its set
    // telegram are waited for before the follow-up starts asking.
    static constexpr std::chrono::seconds ANSWER_WAIT{3};
    // How long after its set telegram the follow-up gives a device up ("2
    // minutes" in its texts).
    static constexpr std::chrono::seconds LONGEST{120};

    // `answer_wait` and `longest` take the place of ANSWER_WAIT and LONGEST
    // (plim-discover's --timeout and --wait).
    explicit SetFollowUp(Clock::duration answer_wait = ANSWER_WAIT, Clock::duration longest = LONGEST)
        : m_answer_wait(answer_wait), m_longest(longest) {}

    // A set telegram the user agreed to, and whether it went out: its device
    // (by the telegram's MAC) is followed from `at`, in place of any earlier
    // set telegram for it.
    void SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at);
    // No more reports and no more queries (F5, a setup window opened).
    void Forget();
    // Each reply taken, in arrival order.
    void ReplyArrived(const TelegramBytes& reply, Clock::time_point at);
    // Any query that went out, the follow-up's own or another.
    void QuerySent(Clock::time_point at);

    // Lets every wait that ends by `now` end.
    void Advance(Clock::time_point now);
    std::optional<Clock::time_point> NextDeadline() const;
    // A query is due: send one, then QuerySent().
    bool QueryDue() const { return m_query_due; }
    // Some device is still waited for.
    bool Waiting() const { return m_count.waiting > 0; }
    // Every device followed answered with the values sent; ConfirmedAfter()
    // is the longest any of them took after its set telegram.
    bool Confirmed() const { return m_count.targets > 0 && m_count.confirmed == m_count.targets; }
    Clock::duration ConfirmedAfter() const;

    // What has become of a device's set telegram.
    enum class State {
        WAITING,       // not shown yet; still asked
        CONFIRMED,     // an answer showed the values sent
        OTHER_VALUES,  // given up: it answered, but only with other values
        NO_ANSWER,     // given up: it never answered after the set telegram
        NOT_SENT,      // sending failed on every network card
    };
    struct Outcome {
        TelegramBytes set{};  // the device's MAC and the values sent
        State state = State::WAITING;
        Clock::time_point sent_at{};
        // The device's latest answer since the set telegram.
        std::optional<TelegramBytes> last_answer;
        // Confirmed: how long after the set telegram; given up: when.
        std::optional<Clock::duration> settled_after;
    };
    // One outcome a device, in the order the devices were first added.
    std::vector<Outcome> Outcomes() const;

    struct Counts {
        std::size_t targets = 0;
        std::size_t waiting = 0;
        std::size_t confirmed = 0;
        std::size_t other_values = 0;
        std::size_t no_answer = 0;
        std::size_t not_sent = 0;
    };
    const Counts& Count() const { return m_count; }
    // Every device followed is confirmed or given up.
    bool AllSettled() const { return m_count.targets > 0 && m_count.waiting == 0; }

    // For one device its own words ("Settings for 02:00:5E:00:00:01
    // confirmed ..."); for several the counts ("Confirmed 95 of 100 · 5
    // waiting…", routine while any is waited for), then what became of
    // them all.
    std::vector<StatusMessage> Messages() const;

private:
    enum class Phase { WAITING, FOLLOWING, SETTLED };

    struct Target {
        Outcome outcome;
        Phase phase = Phase::WAITING;
        bool confirmed_while_following = false;
    };

    Clock::time_point NextQueryAt() const;
    // Lets the target's own waits that end by `now` end.
    void CatchUp(Target& target, Clock::time_point now);
    void Settle(Target& target, State state, Clock::duration after);
    std::vector<StatusMessage> OneDevicesMessages(const Target& target) const;

    Clock::duration m_answer_wait;
    Clock::duration m_longest;
    std::vector<Target> m_targets;
    std::unordered_map<std::uint64_t, std::size_t> m_target_of_mac;
    Counts m_count;
    std::size_t m_following = 0;  // waiting targets past their answer wait

    Clock::time_point m_last_query_at{};
    int m_queries_asked = 0;  // by the follow-up itself
    bool m_query_due = false;
};

}  // namespace plim
