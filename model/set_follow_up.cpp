/*
 * Follows devices after set telegrams until each answers with the values sent or its time runs
 * out. Each MAC has one target, which a set telegram starts or restarts; replies and the passing
 * of time then move it from waiting to being followed by queries to settled. One query schedule
 * serves the devices together, and running counts of states and of followed devices decide when a
 * query is due and what the messages say. The code holds no timer and sends nothing itself: the
 * caller passes in times, calls Advance, and reports queries that went out through QuerySent.
 */
#include "model/set_follow_up.h"

#include <algorithm>
#include <array>
#include <string>

#include "discovery/address_text.h"
#include "model/address_numbers.h"
#include "model/set_telegram.h"
#include "model/translatable.h"

namespace plim {
namespace {

using namespace std::chrono_literals;

// Between one query and the follow-up's next: 2 s, 3 s, then 4 s on.
constexpr std::array<std::chrono::seconds, 3> INTERVALS = {2s, 3s, 4s};

std::string Number(std::size_t count) { return std::to_string(count); }

}  // namespace

// Starts or restarts the target of the telegram's MAC. A second telegram to the same device
// replaces the first, so a device counts once, and the counts by state add up to the number of
// targets.
void SetFollowUp::SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at) {
    const std::uint64_t mac = MacNumber(set);
    const auto known = m_target_of_mac.find(mac);
    std::size_t others_waiting = m_count.waiting;
    // The device itself is left out, since this telegram ends its earlier wait. With A and B
    // waiting, a new telegram to A leaves one other, so B's schedule runs on; with only A waiting,
    // the schedule starts over.
    if (known != m_target_of_mac.end() && m_targets[known->second].outcome.state == State::WAITING) --others_waiting;
    // Nothing else is followed: the schedule starts with this telegram, as
    // its own query would go out with it.
    if (others_waiting == 0) {
        m_last_query_at = at;
        m_queries_asked = 0;
        m_query_due = false;
    }

    std::size_t index = 0;
    if (known == m_target_of_mac.end()) {
        index = m_targets.size();
        m_target_of_mac.emplace(mac, index);
        m_targets.emplace_back();
        ++m_count.targets;
    } else {
        index = known->second;
        const Target& earlier = m_targets[index];
        // The earlier outcome leaves its count before the target is overwritten; otherwise the
        // device would be counted under two states.
        switch (earlier.outcome.state) {
            case State::WAITING: --m_count.waiting; break;
            case State::CONFIRMED: --m_count.confirmed; break;
            case State::OTHER_VALUES: --m_count.other_values; break;
            case State::NO_ANSWER: --m_count.no_answer; break;
            case State::NOT_SENT: --m_count.not_sent; break;
        }
        if (earlier.phase == Phase::FOLLOWING) --m_following;
    }
    // Bound only after the emplace_back above, which may move the vector's elements.
    Target& target = m_targets[index];
    // Clears the last answer too: an answer to the earlier telegram must not turn a later silence
    // into OTHER_VALUES.
    target = Target{};
    target.outcome.set = set;
    target.outcome.sent_at = at;
    if (sent) {
        target.outcome.state = State::WAITING;
        target.phase = Phase::WAITING;
        ++m_count.waiting;
    } else {
        target.outcome.state = State::NOT_SENT;
        target.phase = Phase::SETTLED;
        ++m_count.not_sent;
    }
    // The restarted device may have been the only one followed; a query already due for it is then
    // withdrawn.
    if (m_following == 0) m_query_due = false;
}

// Keeps the two configured waits and drops everything else: targets, counts and the schedule.
void SetFollowUp::Forget() { *this = SetFollowUp(m_answer_wait, m_longest); }

// Ends a target's wait, once per telegram: the target must still be counted as waiting, as that
// count is lowered unconditionally. Callers pass only CONFIRMED, OTHER_VALUES or NO_ANSWER.
void SetFollowUp::Settle(Target& target, State state, Clock::duration after) {
    if (target.phase == Phase::FOLLOWING) --m_following;
    target.phase = Phase::SETTLED;
    --m_count.waiting;
    target.outcome.state = state;
    target.outcome.settled_after = after;
    switch (state) {
        case State::CONFIRMED: ++m_count.confirmed; break;
        case State::OTHER_VALUES: ++m_count.other_values; break;
        case State::NO_ANSWER: ++m_count.no_answer; break;
        case State::WAITING:
        case State::NOT_SENT: break;
    }
    if (m_following == 0) m_query_due = false;
}

void SetFollowUp::ReplyArrived(const TelegramBytes& reply, Clock::time_point at) {
    const auto known = m_target_of_mac.find(MacNumber(reply));
    if (known == m_target_of_mac.end()) return;
    Target& target = m_targets[known->second];
    // Time is brought up to the reply's arrival first, so a reply arriving at or after the end of
    // the longest wait no longer confirms, and one arriving after the answer wait counts as
    // confirmed while following.
    CatchUp(target, at);
    if (target.phase == Phase::SETTLED) return;
    // Kept even when the values differ: at the end of the wait it decides between OTHER_VALUES and
    // NO_ANSWER. A differing answer does not settle the target, as a later one may still match.
    target.outcome.last_answer = reply;
    if (!ShowsSetValues(reply, target.outcome.set)) return;
    target.confirmed_while_following = target.phase == Phase::FOLLOWING;
    Settle(target, State::CONFIRMED, at - target.outcome.sent_at);
}

// Any query reported here pushes the next one back, but it moves the schedule to a longer interval
// only while a device is followed.
void SetFollowUp::QuerySent(Clock::time_point at) {
    m_last_query_at = at;
    if (m_following > 0) ++m_queries_asked;
    m_query_due = false;
}

SetFollowUp::Clock::time_point SetFollowUp::NextQueryAt() const {
    // The index stops at the last interval: after 0 queries 2 s, after 1 query 3 s, after 2 or
    // more 4 s.
    const auto step = static_cast<std::size_t>(std::min<int>(m_queries_asked, INTERVALS.size() - 1));
    return m_last_query_at + INTERVALS[step];
}

// Moves one target as far as `now` allows. Both steps can happen in one call, so a caller that
// wakes late still settles a target that was never seen being followed.
void SetFollowUp::CatchUp(Target& target, Clock::time_point now) {
    const Clock::time_point sent_at = target.outcome.sent_at;
    if (target.phase == Phase::WAITING && now >= sent_at + m_answer_wait) {
        target.phase = Phase::FOLLOWING;
        ++m_following;
    }
    // The larger of the two waits, so that a longest wait set below the answer wait cannot end the
    // following before the answer wait is over.
    const Clock::duration longest = std::max(m_answer_wait, m_longest);
    if (target.phase == Phase::FOLLOWING && now >= sent_at + longest) {
        // Records the nominal wait, not the possibly later moment at which it was noticed.
        Settle(target, target.outcome.last_answer ? State::OTHER_VALUES : State::NO_ANSWER, longest);
    }
}

void SetFollowUp::Advance(Clock::time_point now) {
    // Targets come before the query check: if the last followed device times out now, no further
    // query is asked for. Once set, m_query_due stays until a query goes out or nothing is
    // followed.
    for (Target& target : m_targets) CatchUp(target, now);
    if (m_following > 0 && now >= NextQueryAt()) m_query_due = true;
}

std::optional<SetFollowUp::Clock::time_point> SetFollowUp::NextDeadline() const {
    std::optional<Clock::time_point> next;
    const auto earliest = [&next](Clock::time_point at) { next = next ? std::min(*next, at) : at; };
    const Clock::duration longest = std::max(m_answer_wait, m_longest);
    for (const Target& target : m_targets) {
        if (target.phase == Phase::WAITING) earliest(target.outcome.sent_at + m_answer_wait);
        if (target.phase == Phase::FOLLOWING) earliest(target.outcome.sent_at + longest);
    }
    // A query already due waits for the caller, not for the clock.
    if (m_following > 0 && !m_query_due) earliest(NextQueryAt());
    return next;
}

// The slowest confirmation, each measured from its own device's telegram; zero when none is
// confirmed.
SetFollowUp::Clock::duration SetFollowUp::ConfirmedAfter() const {
    Clock::duration longest{};
    for (const Target& target : m_targets) {
        if (target.outcome.state == State::CONFIRMED) longest = std::max(longest, *target.outcome.settled_after);
    }
    return longest;
}

// In the order in which each MAC first got a telegram; a repeated one keeps its place.
std::vector<SetFollowUp::Outcome> SetFollowUp::Outcomes() const {
    std::vector<Outcome> outcomes;
    outcomes.reserve(m_targets.size());
    for (const Target& target : m_targets) outcomes.push_back(target.outcome);
    return outcomes;
}

std::vector<StatusMessage> SetFollowUp::OneDevicesMessages(const Target& target) const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    const std::string mac = FormatMac(DiscoveryTelegram(target.outcome.set).Mac());
    const bool answered = target.outcome.last_answer.has_value();
    const auto said = [&](const std::string& translated, Kind kind) {
        return std::vector<StatusMessage>{{FilledIn(translated, {mac}), kind, Action::NONE}};
    };
    switch (target.outcome.state) {
        case State::WAITING:
            if (target.phase == Phase::WAITING) {
                return said(TranslatedNow("Settings sent to %s, waiting for its answer"), Kind::PROGRESS);
            }
            return answered
                       ? said(TranslatedNow("Settings for %s not shown yet: the device still answers with other values; asking "
                              "again every few seconds for up to 2 minutes…"),
                              Kind::PROGRESS)
                       : said(TranslatedNow("Settings for %s not shown yet: the device has not answered since (it may be "
                              "restarting); asking again every few seconds for up to 2 minutes…"),
                              Kind::PROGRESS);
        case State::CONFIRMED: {
            if (!target.confirmed_while_following) {
                return said(TranslatedNow("Settings for %s confirmed: the device shows them"), Kind::DONE);
            }
            // Rounded to the nearest second: 7.6 s is shown as 8.
            const auto seconds = std::chrono::round<std::chrono::seconds>(*target.outcome.settled_after).count();
            return {{FilledIn(TranslatedNow("Settings for %s confirmed after %s s: the device answers with them"),
                              {mac, std::to_string(seconds)}),
                     Kind::DONE, Action::NONE}};
        }
        case State::OTHER_VALUES:
            return said(TranslatedNow("Settings for %s not confirmed: in 2 minutes the device answered only with other "
                                      "values"),
                        Kind::WARNING);
        case State::NO_ANSWER:
            return said(TranslatedNow("Settings for %s not confirmed: the device did not answer within 2 minutes"),
                        Kind::WARNING);
        case State::NOT_SENT:
            return said(TranslatedNow("Settings for %s not sent: sending failed on every network card"), Kind::PROBLEM);
    }
    return {};
}

std::vector<StatusMessage> SetFollowUp::Messages() const {
    // A single device is named by its MAC; several are summed up in counts. With no target the
    // second path returns an empty list.
    std::vector<StatusMessage> messages = m_targets.size() == 1 ? OneDevicesMessages(m_targets.front()) : ManyDevicesMessages();
    // While devices are waited for, the words change every few seconds: a
    // routine course, shown where it moves nothing. What became of the
    // devices needs the user's eye.
    for (StatusMessage& message : messages) message.routine = message.kind == StatusMessage::Kind::PROGRESS;
    return messages;
}

std::vector<StatusMessage> SetFollowUp::ManyDevicesMessages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    if (m_targets.empty()) return {};

    const Counts& count = m_count;
    if (count.confirmed == count.targets) {
        return {{FilledIn(TranslatedNow("Settings confirmed for all %s devices: each answers with them"),
                          {Number(count.targets)}),
                 Kind::DONE, Action::NONE}};
    }
    if (count.not_sent == count.targets) {
        return {{FilledIn(TranslatedNow("Settings for %s devices not sent: sending failed on every network card"),
                          {Number(count.targets)}),
                 Kind::PROBLEM, Action::NONE}};
    }
    // "Confirmed 95 of 100 · 5 waiting…": the confirmed first, then each
    // other state that some device is in.
    std::string text = FilledIn(TranslatedNow("Confirmed %s of %s"), {Number(count.confirmed), Number(count.targets)});
    const auto add = [&text](std::size_t number, const std::string& translated) {
        if (number != 0) text += " · " + FilledIn(translated, {Number(number)});
    };
    add(count.waiting, TranslatedNowPlural("%s waiting…", "%s waiting…", count.waiting));
    add(count.other_values, TranslatedNowPlural("%s not confirmed (answered with other values)",
                                                "%s not confirmed (answered with other values)", count.other_values));
    add(count.no_answer, TranslatedNowPlural("%s did not answer", "%s did not answer", count.no_answer));
    add(count.not_sent, TranslatedNowPlural("%s not sent", "%s not sent", count.not_sent));
    // While devices are waited for the counts change with every answer: a
    // routine course, said where it moves no row under the pointer.
    const bool waiting = count.waiting > 0;
    // A mixed result is a warning once nobody is waited for: of 3 devices with 1 confirmed and 2
    // silent, the text reads "Confirmed 1 of 3 · 2 did not answer".
    return {{text, waiting ? Kind::PROGRESS : Kind::WARNING, Action::NONE, {}, waiting}};
}

}  // namespace plim
