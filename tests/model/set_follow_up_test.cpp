// Following many devices after their set telegrams, on a clock of the
// test's own: one schedule of queries for all of them, each device's own
// outcome, the counts and the texts of the bar.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "model/set_follow_up.h"
#include "model/set_telegram.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using Clock = SetFollowUp::Clock;
using State = SetFollowUp::State;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

const Clock::time_point T0 = Clock::time_point{} + 1000s;
// The sender's pace: one set telegram every 4 ms.
constexpr auto PACE = 4ms;
// How long after a query a device's answer arrives.
constexpr auto ANSWER_DELAY = 5ms;
constexpr auto RESTART = 5s;

// How a simulated device takes its set telegram.
enum class Takes {
    AT_ONCE,        // answers with the new values from then on
    AFTER_RESTART,  // silent for RESTART, then answers with them
    NEVER_ANSWERS,  // silent for good after the set telegram
    IGNORES_IT,     // goes on answering with its old values
    NOT_SENT,       // the send failed on every card
    TWICE,              // set twice, 5 s apart; takes each at once
    TWICE_KEEPS_FIRST,  // set twice, 5 s apart; takes only the first
};

struct Group {
    std::size_t devices;
    Takes takes;
};

TelegramBytes Before(std::size_t id) {
    return test::ReplyBytes({.host = "old",
                             .mac = {0x02, 0, 0, 0, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)},
                             .ip = {198, 18, 0, 9},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {198, 18, 0, 9}});
}

TelegramBytes SetFor(const TelegramBytes& before, const std::string& host) {
    SetupValues values;
    values.host = host;
    values.config_ip = ReadStrictIp("198.18.1.10").value();
    return BuildSetTelegram(before, values);
}

// What a device that took `set` answers with.
TelegramBytes Showing(const TelegramBytes& set) {
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);
    return shows.Bytes();
}

struct Device {
    Takes takes;
    TelegramBytes before;
    TelegramBytes first;
    std::optional<TelegramBytes> second;
    Clock::time_point first_at;
    std::optional<Clock::time_point> second_at;

    // Its answer to a query that reaches it at `now`, if it gives one.
    std::optional<TelegramBytes> AnswerAt(Clock::time_point now) const {
        if (now < first_at) return before;
        const bool second_taken = second_at && now >= *second_at && takes != Takes::TWICE_KEEPS_FIRST;
        switch (takes) {
            case Takes::AT_ONCE: return Showing(first);
            case Takes::AFTER_RESTART:
                if (now < first_at + RESTART) return std::nullopt;
                return Showing(first);
            case Takes::NEVER_ANSWERS: return std::nullopt;
            case Takes::IGNORES_IT:
            case Takes::NOT_SENT: return before;
            case Takes::TWICE:
            case Takes::TWICE_KEEPS_FIRST: return Showing(second_taken ? *second : first);
        }
        return std::nullopt;
    }
};

// The devices of `groups`, their set telegrams paced from T0 in turn; the
// second telegrams of those set twice follow 5 s after their first (which
// may be confirmed by then).
std::vector<Device> Devices(const std::vector<Group>& groups) {
    std::vector<Device> devices;
    for (const Group& group : groups) {
        for (std::size_t i = 0; i < group.devices; ++i) {
            Device device{group.takes, Before(devices.size() + 1), {}, std::nullopt, {}, std::nullopt};
            device.first = SetFor(device.before, "new-" + std::to_string(devices.size()));
            device.first_at = T0 + static_cast<int>(devices.size()) * PACE;
            if (group.takes == Takes::TWICE || group.takes == Takes::TWICE_KEEPS_FIRST) {
                device.second = SetFor(device.before, "again-" + std::to_string(devices.size()));
                device.second_at = device.first_at + 5s;
            }
            devices.push_back(device);
        }
    }
    return devices;
}

// A run played on the test's clock in steps of 5 ms: the set telegrams go
// out at their times, a query right after the last one (as the sender's
// caller sends it), then every query the follow-up asks for; each device
// answers each query ANSWER_DELAY later as it takes its telegrams.
struct Played {
    struct Query {
        Clock::time_point at;
        bool follow_ups_own;  // else the one after the last set telegram
    };
    std::vector<Query> queries;
    std::vector<Clock::time_point> follow_up_queries;
    std::optional<std::string> progress_seen;  // a text while devices were waited for
    std::optional<Clock::time_point> settled_at;
    std::vector<StatusMessage> said_while_waiting;  // each once, as first said
};

Played Play(SetFollowUp& follow_up, const std::vector<Device>& devices, Clock::duration until = 150s) {
    Played run;
    struct Due {
        Clock::time_point at;
        bool second;
        std::size_t device;
    };
    std::vector<Due> sends;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sends.push_back({devices[i].first_at, false, i});
        if (devices[i].second_at) sends.push_back({*devices[i].second_at, true, i});
    }
    std::sort(sends.begin(), sends.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    std::size_t next_send = 0;
    std::vector<Clock::time_point> answers_due;
    for (Clock::time_point now = T0; now < T0 + until; now += 5ms) {
        bool sent_now = false;
        while (next_send < sends.size() && sends[next_send].at <= now) {
            const Due& send = sends[next_send++];
            const Device& device = devices[send.device];
            follow_up.SetTelegramSent(send.second ? *device.second : device.first, device.takes != Takes::NOT_SENT,
                                      send.at);
            sent_now = true;
        }
        if (sent_now && next_send == sends.size()) {
            follow_up.QuerySent(now);
            run.queries.push_back({now, false});
            answers_due.push_back(now + ANSWER_DELAY);
        }
        for (auto due = answers_due.begin(); due != answers_due.end();) {
            if (*due > now) {
                ++due;
                continue;
            }
            for (const Device& device : devices) {
                if (const auto answer = device.AnswerAt(*due)) follow_up.ReplyArrived(*answer, *due);
            }
            due = answers_due.erase(due);
        }
        follow_up.Advance(now);
        if (follow_up.Waiting() && !run.progress_seen && now > T0 + 4s) {
            run.progress_seen = follow_up.Messages().at(0).text;
        }
        if (follow_up.Waiting()) {
            for (const StatusMessage& said : follow_up.Messages()) {
                auto& seen = run.said_while_waiting;
                if (std::find(seen.begin(), seen.end(), said) == seen.end()) seen.push_back(said);
            }
        }
        if (!run.settled_at && follow_up.AllSettled()) run.settled_at = now;
        if (follow_up.QueryDue()) {
            follow_up.QuerySent(now);
            run.queries.push_back({now, true});
            run.follow_up_queries.push_back(now);
            answers_due.push_back(now + ANSWER_DELAY);
        }
    }
    return run;
}

struct ManyCase {
    const char* name;
    std::vector<Group> groups;
    SetFollowUp::Counts counts;  // in the end
    const char* says;            // in the end
    int queries_at_most;
};

class FollowUpOfMany : public testing::TestWithParam<ManyCase> {};

TEST_P(FollowUpOfMany, SettlesEachDeviceOnOneScheduleOfQueries) {
    const ManyCase& c = GetParam();
    const std::vector<Device> devices = Devices(c.groups);
    SetFollowUp follow_up;
    const Played run = Play(follow_up, devices);

    const SetFollowUp::Counts& counts = follow_up.Count();
    EXPECT_EQ(counts.targets, devices.size());
    EXPECT_EQ(counts.waiting, 0u);
    EXPECT_EQ(counts.confirmed, c.counts.confirmed);
    EXPECT_EQ(counts.other_values, c.counts.other_values);
    EXPECT_EQ(counts.no_answer, c.counts.no_answer);
    EXPECT_EQ(counts.not_sent, c.counts.not_sent);
    EXPECT_TRUE(follow_up.AllSettled());
    EXPECT_FALSE(follow_up.NextDeadline()) << "nothing left to wait for";
    EXPECT_FALSE(follow_up.QueryDue());
    ASSERT_EQ(follow_up.Messages().size(), 1u);
    EXPECT_EQ(follow_up.Messages()[0].text, c.says);

    EXPECT_LE(static_cast<int>(run.follow_up_queries.size()), c.queries_at_most);
    for (std::size_t i = 1; i < run.queries.size(); ++i) {
        const auto gap = run.queries[i].at - run.queries[i - 1].at;
        EXPECT_LE(gap, 4s) << "never more than 4 s between queries";
        if (run.queries[i].follow_ups_own) {
            EXPECT_GE(gap, 2s) << "backing off, not one query a device";
        }
    }

    // Each device's own outcome, in the order they were added.
    const std::vector<SetFollowUp::Outcome> outcomes = follow_up.Outcomes();
    ASSERT_EQ(outcomes.size(), devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Device& device = devices[i];
        const SetFollowUp::Outcome& outcome = outcomes[i];
        SCOPED_TRACE("device " + std::to_string(i));
        EXPECT_EQ(outcome.set, device.second.value_or(device.first)) << "the latest telegram for its MAC counts";
        EXPECT_EQ(outcome.sent_at, device.second_at.value_or(device.first_at));
        switch (device.takes) {
            case Takes::AT_ONCE:
            case Takes::TWICE:
                EXPECT_EQ(outcome.state, State::CONFIRMED);
                EXPECT_EQ(outcome.last_answer, Showing(outcome.set));
                ASSERT_TRUE(outcome.settled_after);
                EXPECT_LE(*outcome.settled_after, 7s) << "a device applying at once is confirmed by the next query";
                break;
            case Takes::AFTER_RESTART:
                EXPECT_EQ(outcome.state, State::CONFIRMED);
                ASSERT_TRUE(outcome.settled_after);
                EXPECT_GE(*outcome.settled_after, RESTART);
                EXPECT_LE(*outcome.settled_after, RESTART + 5s) << "within 5 s of it answering with them";
                break;
            case Takes::NEVER_ANSWERS:
                EXPECT_EQ(outcome.state, State::NO_ANSWER);
                EXPECT_FALSE(outcome.last_answer);
                EXPECT_EQ(outcome.settled_after, SetFollowUp::LONGEST);
                break;
            case Takes::IGNORES_IT:
                EXPECT_EQ(outcome.state, State::OTHER_VALUES);
                EXPECT_EQ(outcome.last_answer, device.before);
                EXPECT_EQ(outcome.settled_after, SetFollowUp::LONGEST);
                break;
            case Takes::TWICE_KEEPS_FIRST:
                EXPECT_EQ(outcome.state, State::OTHER_VALUES) << "it shows the first telegram's values, not the latest";
                EXPECT_EQ(outcome.last_answer, Showing(device.first));
                break;
            case Takes::NOT_SENT:
                EXPECT_EQ(outcome.state, State::NOT_SENT);
                EXPECT_FALSE(outcome.settled_after);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUpOfMany,
    testing::Values(
        ManyCase{"AllApplyAtOnceWithoutAQueryOfItsOwn",
                 {{100, Takes::AT_ONCE}},
                 {.targets = 100, .confirmed = 100},
                 "Settings confirmed for all 100 devices: each answers with them",
                 0},
        ManyCase{"AllAfterARestart",
                 {{1000, Takes::AFTER_RESTART}},
                 {.targets = 1000, .confirmed = 1000},
                 "Settings confirmed for all 1000 devices: each answers with them",
                 4},
        ManyCase{"EveryKindAtOnce",
                 {{40, Takes::AT_ONCE},
                  {30, Takes::AFTER_RESTART},
                  {10, Takes::NEVER_ANSWERS},
                  {10, Takes::IGNORES_IT},
                  {4, Takes::NOT_SENT},
                  {3, Takes::TWICE},
                  {3, Takes::TWICE_KEEPS_FIRST}},
                 {.targets = 100, .confirmed = 73, .other_values = 13, .no_answer = 10, .not_sent = 4},
                 "Confirmed 73 of 100 · 13 not confirmed (answered with other values) · 10 did not answer · 4 not sent",
                 31},
        ManyCase{"NoneSent",
                 {{5, Takes::NOT_SENT}},
                 {.targets = 5, .not_sent = 5},
                 "Settings for 5 devices not sent: sending failed on every network card",
                 0}),
    test::CASE_NAME);

// The queries that following one device takes serve a thousand: the same
// schedule, not one query more.
TEST(FollowUpOfMany, AThousandCostTheQueriesOfOne) {
    for (const Takes takes : {Takes::AFTER_RESTART, Takes::IGNORES_IT}) {
        SetFollowUp one;
        const Played alone = Play(one, Devices({{1, takes}}));
        SetFollowUp many;
        const Played thousand = Play(many, Devices({{1000, takes}}));
        ASSERT_FALSE(alone.follow_up_queries.empty());
        // The last of the thousand is sent 4 s after the first, so its
        // wait ends one query later at most.
        EXPECT_LE(thousand.follow_up_queries.size(), alone.follow_up_queries.size() + 1);
        EXPECT_EQ(many.Count().confirmed, takes == Takes::AFTER_RESTART ? 1000u : 0u);
    }
}

TEST(FollowUpOfMany, SaysHowManyAreConfirmedWhileItWaits) {
    SetFollowUp follow_up;
    const Played run = Play(follow_up, Devices({{95, Takes::AT_ONCE}, {5, Takes::AFTER_RESTART}}), 6s);
    ASSERT_TRUE(run.progress_seen);
    EXPECT_EQ(*run.progress_seen, "Confirmed 95 of 100 · 5 waiting…");
    const auto messages = follow_up.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, StatusMessage::Kind::PROGRESS);
    EXPECT_TRUE(follow_up.Waiting());
    EXPECT_FALSE(follow_up.Confirmed()) << "confirmed means every device";
}

TEST(FollowUpOfMany, OneDeviceLeftKeepsItsOwnWordsAndForgettingEndsAll) {
    SetFollowUp follow_up;
    const std::vector<Device> devices = Devices({{1, Takes::AT_ONCE}});
    Play(follow_up, devices, 1s);
    ASSERT_EQ(follow_up.Messages().size(), 1u);
    EXPECT_EQ(follow_up.Messages()[0].text, "Settings for 02:00:00:00:00:01 confirmed: the device shows them");
    EXPECT_TRUE(follow_up.Confirmed());

    // A second device turns the words into counts.
    const TelegramBytes other = SetFor(Before(2), "other");
    follow_up.SetTelegramSent(other, true, T0 + 2s);
    EXPECT_EQ(follow_up.Messages()[0].text, "Confirmed 1 of 2 · 1 waiting…");
    EXPECT_FALSE(follow_up.Confirmed());
    ASSERT_EQ(follow_up.NextDeadline(), T0 + 2s + SetFollowUp::ANSWER_WAIT);

    follow_up.Forget();
    EXPECT_TRUE(follow_up.Messages().empty());
    EXPECT_FALSE(follow_up.NextDeadline());
    EXPECT_EQ(follow_up.Count().targets, 0u);
    EXPECT_FALSE(follow_up.AllSettled());
}

// While devices are waited for, the words change every few seconds: they
// are the routine course (shown in the status line, where they move no
// row). What became of the devices needs the user's eye (the bar above
// the list), never routine.
struct WordsCase {
    const char* name;
    std::vector<Group> groups;
    // How many different texts are said while waiting.
    std::size_t texts_at_least;
    std::size_t texts_at_most;
};

class FollowUpWords : public testing::TestWithParam<WordsCase> {};

TEST_P(FollowUpWords, AreRoutineWhileDevicesAreWaitedForAndTheOutcomeIsNot) {
    const WordsCase& c = GetParam();
    SetFollowUp follow_up;
    const Played run = Play(follow_up, Devices(c.groups));
    ASSERT_TRUE(follow_up.AllSettled());

    EXPECT_GE(run.said_while_waiting.size(), c.texts_at_least);
    EXPECT_LE(run.said_while_waiting.size(), c.texts_at_most);
    for (const StatusMessage& said : run.said_while_waiting) {
        SCOPED_TRACE(said.text);
        EXPECT_EQ(said.kind, StatusMessage::Kind::PROGRESS);
        EXPECT_TRUE(said.routine);
        EXPECT_EQ(said.action, StatusMessage::Action::NONE);
    }
    const std::vector<StatusMessage> outcome = follow_up.Messages();
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_NE(outcome[0].kind, StatusMessage::Kind::PROGRESS) << outcome[0].text;
    EXPECT_FALSE(outcome[0].routine) << outcome[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUpWords,
    testing::Values(
        // "Settings sent to ..., waiting for its answer", then confirmed.
        WordsCase{"OneAppliedAtOnce", {{1, Takes::AT_ONCE}}, 1, 1},
        // ... then "not shown yet: the device has not answered since" until
        // it comes back with them.
        WordsCase{"OneAfterARestart", {{1, Takes::AFTER_RESTART}}, 2, 2},
        // ... "not shown yet: the device still answers with other values"
        // for two minutes, then not confirmed.
        WordsCase{"OneKeepingItsValues", {{1, Takes::IGNORES_IT}}, 2, 2},
        WordsCase{"OneSilentForGood", {{1, Takes::NEVER_ANSWERS}}, 2, 2},
        WordsCase{"OneNotSent", {{1, Takes::NOT_SENT}}, 0, 0},
        // "Confirmed 0 of 2 · 2 waiting…", the counts growing as set
        // telegrams go out, then falling as devices settle.
        WordsCase{"ManyOfEveryKind",
                  {{10, Takes::AT_ONCE}, {5, Takes::AFTER_RESTART}, {3, Takes::IGNORES_IT}, {2, Takes::NOT_SENT}},
                  20, 40}),
    test::CASE_NAME);

// A reply of a device that is not followed, or arriving once its device is
// settled, changes nothing.
TEST(FollowUpOfMany, OnlyItsOwnDevicesAnswersCount) {
    SetFollowUp follow_up;
    const TelegramBytes set = SetFor(Before(1), "new");
    follow_up.SetTelegramSent(set, true, T0);
    follow_up.ReplyArrived(Showing(SetFor(Before(2), "new")), T0 + 10ms);
    EXPECT_EQ(follow_up.Count().confirmed, 0u) << "another MAC showing the same values";
    follow_up.ReplyArrived(Showing(set), T0 + 20ms);
    EXPECT_EQ(follow_up.Count().confirmed, 1u);
    follow_up.ReplyArrived(Before(1), T0 + 30ms);
    const auto outcome = follow_up.Outcomes().at(0);
    EXPECT_EQ(outcome.state, State::CONFIRMED);
    EXPECT_EQ(outcome.last_answer, Showing(set)) << "answers after it settled are not its outcome";
    EXPECT_EQ(outcome.settled_after, 20ms);
    EXPECT_EQ(follow_up.ConfirmedAfter(), 20ms);

    // Set again, it waits again: what it confirmed before counts no more.
    follow_up.SetTelegramSent(SetFor(Before(1), "newer"), true, T0 + 1s);
    EXPECT_FALSE(follow_up.Confirmed());
    EXPECT_EQ(follow_up.ConfirmedAfter(), Clock::duration::zero());
    EXPECT_EQ(follow_up.Count().targets, 1u);
    EXPECT_EQ(follow_up.Count().waiting, 1u);
    EXPECT_EQ(follow_up.Count().confirmed, 0u);
}

}  // namespace
}  // namespace plim
