// What the status line says, without a display and on a clock of the test's
// own: the waits of 3 s after a query, the queries it asks for (a search
// asking again, a device followed after a set telegram), problems that hold
// until their cause goes, and which one explains an empty list.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "model/search_status.h"
#include "model/set_telegram.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using Clock = SearchStatus::Clock;
using Query = SendResult::Outcome;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using Kind = SearchStatus::Query;

// Drives a SearchStatus by hand: each test reports events with times of its own choosing
// (ReceiverStarted, QuerySent, ReplyArrived, Heard, SetTelegramSent), calls Advance to let time
// pass, and then reads Messages, NextDeadline and DueQuery. Nothing sleeps or touches the network.
// DueQuery only names a query; the test plays the window's part and reports it back with
// QuerySent. The helpers at the top build the inputs and look for messages by a part of their
// text, so the wording checked here is part of what the tests hold fixed.
const Clock::time_point T0 = Clock::time_point{} + 1000s;
// The wall-clock time of a query matters only to the summary's text, so tests that are not about
// it pass this fixed value.
constexpr std::time_t WALL = 0;

// The error a bind gives when another socket holds the port, as the system
// reports it.
std::error_code AddressInUse() {
#ifdef _WIN32
    return {10048, std::system_category()};  // WSAEADDRINUSE
#else
    // The system category is needed, not only the number: two error codes are equal only if their
    // categories are too, and std::make_error_code(std::errc::address_in_use) would carry the
    // generic one.
    return {EADDRINUSE, std::system_category()};
#endif
}

// New configured IP, mask, gateway and host name for a device.
SetupValues NewValues() {
    SetupValues values;
    // value() throws if the text is not accepted as an address, so a mistyped constant fails the
    // test at once.
    values.config_ip = ReadStrictIp("198.18.0.77").value();
    values.mask = ReadStrictIp("255.255.0.0").value();
    values.gate = ReadStrictIp("198.18.0.1").value();
    values.host = "new-name";
    return values;
}

// The id becomes the last MAC byte and tells the devices apart: two calls with the same id are the
// same device, and id 7 is 02:00:00:00:00:07 in the messages.
TelegramBytes Reply(std::uint8_t id, const std::string& host = "pump") {
    return test::ReplyBytes({.host = host, .mac = {0x02, 0, 0, 0, 0, id}});
}

using MessageKind = StatusMessage::Kind;
using Action = StatusMessage::Action;

// The message that says `part`, if one does.
std::optional<StatusMessage> Saying(const SearchStatus& status, const std::string& part) {
    for (const StatusMessage& message : status.Messages()) {
        // The first match wins, so `part` must be specific enough when several messages stand at
        // once. The message is returned as a copy and does not depend on the list it came from.
        if (message.text.find(part) != std::string::npos) return message;
    }
    return std::nullopt;
}

bool Says(const SearchStatus& status, const std::string& part) { return Saying(status, part).has_value(); }

// What it matters and what helps, as the information bar shows them.
bool Offers(const SearchStatus& status, const std::string& part, MessageKind kind, Action action) {
    const auto message = Saying(status, part);
    // Text, kind and action must belong to the same message; the right words under the wrong kind
    // do not count.
    return message && message->kind == kind && message->action == action;
}

// The search is case-sensitive and the hints differ: Linux says "a firewall", Windows "Windows
// Defender Firewall".
bool BlamesAFirewall(const SearchStatus& status) { return Says(status, "firewall") || Says(status, "Firewall"); }

// Streamed into failed checks, so that the report shows what was said instead.
std::string All(const SearchStatus& status) {
    std::string text;
    for (const StatusMessage& message : status.Messages()) text += message.text + "\n";
    return text;
}

// How a receiver started: bound, or with `error`, and its start-up query.
ReceiverStart Start(std::error_code error = {}, PortOwner owner = {}, std::optional<Query> query = std::nullopt) {
    // With no `query` the result stays unset, which stands for a receiver that reports no start-up
    // query, not for one whose query failed.
    ReceiverStart start{error, std::move(owner), std::nullopt};
    if (query) start.query = SendResult{*query, {}};
    return start;
}

// A status whose receiver is bound and which knows of no query yet, so no wait is running until
// the test reports one. Taking the system as an argument lets the texts of both systems be checked
// on either.
SearchStatus Listening(System system = ThisSystem()) {
    SearchStatus status(system);
    status.ReceiverStarted(Start(), T0, WALL);
    return status;
}

// The hint names the system's firewall and the README's section on it.
struct FirewallHint {
    System system;
    const char* says;
    const char* section;
};

class NoAnswerTest : public testing::TestWithParam<FirewallHint> {};

// Walks through one silence and its end: the hint at exactly 3 s, its stay through a second
// unanswered query, and its going with the first reply.
TEST_P(NoAnswerTest, WithinThreeSecondsPointsAtTheFirewallUntilAReplyComes) {
    SearchStatus status = Listening(GetParam().system);
    EXPECT_TRUE(status.Messages().empty());
    status.QuerySent(Query::SENT, Kind::SEARCH, T0, WALL);
    ASSERT_EQ(status.NextDeadline(), T0 + 3s);
    // One millisecond before the deadline nothing may be said; at the deadline itself the hint
    // must be there.
    status.Advance(T0 + 2999ms);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    status.Advance(T0 + 3s);
    EXPECT_TRUE(Says(status, GetParam().says)) << All(status);
    EXPECT_TRUE(Offers(status, GetParam().section, MessageKind::WARNING, Action::READ_MANUAL)) << All(status);
    // Once the hint stands there is nothing left to wait for, so a timer set from NextDeadline
    // would not be started again.
    EXPECT_FALSE(status.NextDeadline());

    // Searching again keeps the hint while that query is not answered either.
    status.QuerySent(Query::SENT, Kind::SEARCH, T0 + 10s, WALL);
    EXPECT_TRUE(BlamesAFirewall(status));
    // ReplyArrived alone takes the hint away. The counts of the search come separately with Heard,
    // which then starts the wait for the end of the burst.
    status.ReplyArrived(Reply(1), T0 + 10s + 40ms);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    status.Heard(1, {}, 1, 1, T0 + 10s + 40ms);
    ASSERT_EQ(status.NextDeadline(), T0 + 10s + 40ms + SearchRounds::QUIET) << "only the end of the burst is awaited";
    status.Advance(*status.NextDeadline());
    EXPECT_FALSE(status.NextDeadline());
    EXPECT_FALSE(Says(status, "firewall")) << All(status);
}

INSTANTIATE_TEST_SUITE_P(Systems, NoAnswerTest,
                         testing::Values(FirewallHint{System::LINUX,
                                                      "No answer within 3 s: a firewall may drop incoming UDP port 10999",
                                                      "(README, \"Firewall\")"},
                                         FirewallHint{System::WINDOWS,
                                                      "No answer within 3 s: Windows Defender Firewall may block incoming "
                                                      "UDP port 10999",
                                                      "(README, \"Windows\")"}),
                         [](const testing::TestParamInfo<FirewallHint>& info) {
                             return info.param.system == System::WINDOWS ? std::string("Windows") : std::string("Linux");
                         });

TEST(SearchStatus, AnAnswerInTimeMeansNoHint) {
    SearchStatus status = Listening();
    status.QuerySent(Query::SENT, Kind::SEARCH, T0, WALL);
    // Only ReplyArrived is called, not Heard, so the search has no counts to draw a conclusion
    // from and the list stays empty.
    status.ReplyArrived(Reply(1), T0 + 2s);
    status.Advance(T0 + 60s);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
}

// One way a receiver or its start-up query can fail, and the text it must lead to. `system` is set
// where the advice names a command of one system; otherwise the case runs with the system the test
// was built for.
struct Problem {
    const char* name;
    ReceiverStart start;
    std::string says;
    System system = ThisSystem();
    Action helps = Action::SEARCH_AGAIN;  // each of them an error
};

class ProblemTest : public testing::TestWithParam<Problem> {};

TEST_P(ProblemTest, IsSaidInPlainWordsAndExplainsTheSilenceInsteadOfAFirewall) {
    const Problem& p = GetParam();
    SearchStatus status(p.system);
    status.ReceiverStarted(p.start, T0, WALL);
    // Ten seconds are well past the 3 s wait, so a firewall hint would have appeared by now if the
    // problem did not take its place.
    status.Advance(T0 + 10s);
    EXPECT_TRUE(Says(status, p.says)) << All(status);
    EXPECT_TRUE(Offers(status, p.says, MessageKind::PROBLEM, p.helps)) << All(status);
    EXPECT_FALSE(BlamesAFirewall(status)) << All(status);
    // Exactly one message: the problem is not said twice, nor joined by another explanation.
    EXPECT_EQ(status.Messages().size(), 1u) << All(status);
}

// The text for a port that cannot be opened is put together from the error's own message(),
// because that wording differs between systems and libraries.
INSTANTIATE_TEST_SUITE_P(
    Problems, ProblemTest,
    testing::Values(
        Problem{"PortTakenByANamedProgram", Start(AddressInUse(), {true, "plim-devsim", 4711}),
                "Not listening: UDP port 10999 is in use by another program, plim-devsim (process 4711); close it, "
                "then press F5"},
        Problem{"PortTakenByAnotherUsersProgram", Start(AddressInUse(), {true, "", 0}),
                "in use by another program (sudo ss -ulpn 'sport = :10999' names it); close it", System::LINUX},
        Problem{"PortTakenByAProgramThatHasGoneSince", Start(AddressInUse()),
                "in use by another program (sudo ss -ulpn 'sport = :10999' names it); close it", System::LINUX},
        // Windows names the process in its UDP table: netstat shows it.
        Problem{"PortTakenByAProtectedProgramOnWindows", Start(AddressInUse(), {true, "", 0}),
                "in use by another program (netstat -ano -p UDP names its process); close it", System::WINDOWS},
        Problem{"PortCannotBeOpened", Start(std::make_error_code(std::errc::too_many_files_open)),
                "Not listening: UDP port 10999 cannot be opened (" +
                    std::make_error_code(std::errc::too_many_files_open).message() + "); F5 tries again"},
        Problem{"NoCardUp", Start({}, {}, Query::NO_CARD), "Query not sent: no network card is up"},
        Problem{"EverySendFailed", Start({}, {}, Query::FAILED),
                "Query not sent: sending failed on every network card"}),
    test::CASE_NAME);

TEST(SearchStatus, ProblemsLastUntilTheirCauseGoes) {
    SearchStatus status;
    status.ReceiverStarted(Start(AddressInUse()), T0, WALL);
    EXPECT_TRUE(Says(status, "Not listening"));
    // The error goes as soon as a new start is reported, before its result is known; the user does
    // not read an old failure during the new attempt.
    status.ReceiverStarting();  // F5 tries again
    EXPECT_FALSE(Says(status, "Not listening"));

    // The port is bound this time, but the start-up query found no card: another problem with
    // another cause, which the next query that is sent clears.
    status.ReceiverStarted(Start({}, {}, Query::NO_CARD), T0, WALL);
    EXPECT_TRUE(Says(status, "no network card is up"));
    EXPECT_EQ(status.Summary(0), "0 devices · no query sent") << "a failed query is no query";
    status.QuerySent(Query::SENT, Kind::SEARCH, T0 + 5s, WALL);
    EXPECT_FALSE(Says(status, "not sent"));
}

TEST(SearchStatus, RepliesBeforeTheQueryIsLearntOfAnswerIt) {
    SearchStatus status;
    // The events come in the wrong order but carry their own times. The reply at T0 + 5 ms is
    // later than the query at T0, so it counts as an answer although the status learns of the
    // query afterwards.
    status.ReplyArrived(Reply(1), T0 + 5ms);  // the receiver sent at T0, the window learns it at T0 + 20 ms
    status.ReceiverStarted(Start({}, {}, Query::SENT), T0, WALL);
    status.Advance(T0 + 60s);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    // Compared with what it must not say, because WALL shown as local time depends on the
    // machine's time zone.
    EXPECT_NE(status.Summary(1), "1 device · no query sent") << "the start-up query is the last query";

    // An earlier reply (to another computer's query, say) answers no later one.
    status.QuerySent(Query::SENT, Kind::SEARCH, T0 + 10s, WALL);
    // The only reply was at T0 + 5 ms, before this query at T0 + 10 s, so the 3 s run out at T0 +
    // 13 s.
    status.Advance(T0 + 13s);
    EXPECT_TRUE(Says(status, "No answer within 3 s"));
}

// The window sends what DueQuery() names: a repeat while answers are lost,
// and the search's queries come before any of a follow-up.
TEST(SearchStatus, LostAnswersAreAskedForAgainWithoutAnotherQueryWhenNoneWereLost) {
    SearchStatus status = Listening();
    status.QuerySent(Query::SENT, Kind::SEARCH, T0, WALL);
    status.ReplyArrived(Reply(1), T0 + 1ms);
    // One answer came through, four were dropped by the system and one by the store: with the six
    // devices that answer the repeat, the numbers add up.
    status.Heard(1, {4, 1}, 1, 1, T0 + 1ms);
    status.Advance(T0 + 1ms + SearchRounds::QUIET - 1ms);
    EXPECT_FALSE(status.DueQuery()) << "the burst may not be over";
    ASSERT_EQ(status.NextDeadline(), T0 + 1ms + SearchRounds::QUIET);
    status.Advance(*status.NextDeadline());
    // DueQuery names the repeat only once the quiet time has passed in full; a millisecond earlier
    // the burst could still go on.
    ASSERT_EQ(status.DueQuery(), Kind::REPEAT);
    // Counted as the second of at most five queries, the user's own being the first.
    EXPECT_TRUE(Says(status, "Answers were lost: asking again (2 of 5)…")) << All(status);

    const Clock::time_point again = T0 + 1ms + SearchRounds::QUIET;
    // Reporting the query as a REPEAT keeps it within the running search, and DueQuery must then
    // be empty, or the window would send it again.
    status.QuerySent(Query::SENT, Kind::REPEAT, again, WALL);
    EXPECT_FALSE(status.DueQuery());
    for (std::uint8_t id = 1; id <= 6; ++id) status.ReplyArrived(Reply(id), again + 2ms);
    status.Heard(6, {}, 6, 6, again + 2ms);
    status.Advance(again + 2ms + SearchRounds::QUIET);
    EXPECT_FALSE(status.DueQuery());
    EXPECT_TRUE(Says(status, "All 6 devices answered")) << All(status);
    EXPECT_FALSE(status.NextDeadline());
    // A minute later still nothing is due: the second answer was complete, which ends the search
    // for good.
    status.Advance(again + 60s);
    EXPECT_FALSE(status.DueQuery()) << "nothing lost: no more queries";
}

// Following a device after a set telegram, played on the test's clock: the
// setup window's closing query goes out at once, then every query the
// status asks for; the device answers each query 5 ms later with its old
// values, is silent while it restarts and answers with the new values from
// `applies_at` on. The user may press F5 or open a setup window meanwhile.
struct FollowUpCase {
    // The times count from the moment the set telegram was sent, and the query bounds leave out
    // the setup window's closing query.
    const char* name;
    std::optional<std::chrono::milliseconds> applies_at;  // none: never
    std::optional<std::chrono::milliseconds> silent_from;  // restarting from then until applies_at
    std::optional<std::chrono::milliseconds> user_stops_at;
    bool by_search_again = false;  // F5, else a setup window opened
    std::string says;              // in the end
    int queries_at_least = 0;      // of the follow-up's own
    int queries_at_most = 0;
};

class FollowUpTest : public testing::TestWithParam<FollowUpCase> {};

// Simulates device, window and user in steps of 10 ms, then judges the messages, the number of
// follow-up queries and the gaps between them.
TEST_P(FollowUpTest, AsksBackingOffUntilTheDeviceShowsTheValuesAndStopsWhenTold) {
    const FollowUpCase& c = GetParam();
    const TelegramBytes before = Reply(7, "old-name");
    const TelegramBytes set = BuildSetTelegram(before, NewValues());
    // The set telegram with its type changed to a reply is just what the device answers once it
    // has taken the values.
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);

    SearchStatus status = Listening();
    status.SetTelegramSent(set, true, T0);
    status.QuerySent(Query::SENT, Kind::SEARCH, T0 + 10ms, WALL);
    // Holds the times at which answers fall due. The closing query goes out at T0 + 10 ms, so its
    // answer is due 5 ms later.
    std::vector<Clock::time_point> answers_due{T0 + 15ms};
    std::vector<Clock::time_point> follow_ups;
    std::optional<Clock::time_point> first_new_answer;
    std::optional<Clock::time_point> confirmed_at;
    bool stopped = false;
    // Runs 30 s past the two minutes after which the follow-up gives up, so that a query sent too
    // late would be seen.
    for (Clock::time_point now = T0; now < T0 + 150s; now += 10ms) {
        if (c.user_stops_at && !stopped && now >= T0 + *c.user_stops_at) {
            stopped = true;
            // Forgetting the report is what stops the follow-up, in both cases. Only F5 also sends
            // a query at once, and that one belongs to the search.
            status.ForgetSetReport();
            if (c.by_search_again) {
                status.QuerySent(Query::SENT, Kind::SEARCH, now, WALL);
                answers_due.push_back(now + 5ms);
            }
        }
        // Erasing while iterating: the iterator moves on by itself when an answer is kept and
        // takes erase's result when it is used up.
        for (auto due = answers_due.begin(); due != answers_due.end();) {
            if (*due > now) {
                ++due;
                continue;
            }
            // What the device answers depends on when the answer is due, not on the step in which
            // it is handled.
            const auto since = *due - T0;
            const bool applied = c.applies_at && since >= *c.applies_at;
            // Having the values ends the silence: with silence from 1 s and the values from 20 s,
            // an answer due at 19.9 s is lost and one due at 20 s shows them.
            const bool restarting = !applied && c.silent_from && since >= *c.silent_from;
            if (!restarting) {
                if (applied && !first_new_answer) first_new_answer = *due;
                status.ReplyArrived(applied ? shows.Bytes() : before, *due);
                status.Heard(1, {}, 1, 1, *due);
            }
            // A query that met the restarting device is used up as well; it gets no late answer.
            due = answers_due.erase(due);
        }
        // Comes after the answers of this step, so a reply that falls due together with a deadline
        // is counted before the wait ends.
        status.Advance(now);
        // Only a confirmation that gives its time contains these words. When the values are shown
        // at once the text is another, `confirmed_at` stays unset and the check of the delay is
        // skipped.
        if (!confirmed_at && Says(status, "confirmed after")) confirmed_at = now;
        if (const auto query = status.DueQuery()) {
            // Each answer is reported without losses, so a REPEAT here would mean that the search
            // had mistaken the device's silence for lost answers.
            ASSERT_EQ(*query, Kind::FOLLOW_UP) << "nothing was lost: the search never asks again";
            ASSERT_FALSE(stopped) << "the user stopped the follow-up at " << c.user_stops_at->count() << " ms";
            status.QuerySent(Query::SENT, Kind::FOLLOW_UP, now, WALL);
            follow_ups.push_back(now);
            // The answer is due between two steps and is handled in the next one, with its own
            // time.
            answers_due.push_back(now + 5ms);
        }
    }
    EXPECT_TRUE(Says(status, c.says)) << All(status);
    EXPECT_GE(static_cast<int>(follow_ups.size()), c.queries_at_least);
    EXPECT_LE(static_cast<int>(follow_ups.size()), c.queries_at_most);
    for (std::size_t i = 1; i < follow_ups.size(); ++i) {
        // Together the two bounds allow only gaps from 2 to 4 s, which over two minutes comes to
        // about 30 queries; the cases without an end of their own expect 28 to 31.
        EXPECT_LE(follow_ups[i] - follow_ups[i - 1], 4s) << "never more than 4 s between queries";
        EXPECT_GE(follow_ups[i] - follow_ups[i - 1], 2s) << "backing off, not flooding";
    }
    if (!follow_ups.empty()) {
        // The last query must lie within the longest time a follow-up may take, even though the
        // loop goes on after it.
        EXPECT_LE(follow_ups.back() - T0, SetFollowUp::LONGEST);
    }
    if (confirmed_at && !follow_ups.empty()) {
        // The device answers a query with its new values as soon as it has them.
        const auto query_after_apply = std::find_if(follow_ups.begin(), follow_ups.end(), [&](Clock::time_point at) {
            return at - T0 >= *c.applies_at;
        });
        // A confirmation needs a query sent after the device had the values; without one there
        // would have been no answer to show them.
        ASSERT_NE(query_after_apply, follow_ups.end());
        // The bound follows from the gaps: at most 4 s until the next query, 5 ms for the answer
        // and up to 10 ms until the loop handles it.
        EXPECT_LE(*confirmed_at - (T0 + *c.applies_at), 5s) << "confirmed within 5 s of the device having them";
    }
    EXPECT_FALSE(status.DueQuery());
}

using std::chrono::milliseconds;

// The cases cover values shown at once, after a restart and without one, both ways of giving up,
// and both ways in which the user stops it. For the restart of 20 s the expected text breaks off
// after the digit 2, so the test does not fix the exact second.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUpTest,
    testing::Values(
        FollowUpCase{"ShownAtOnceNeedsNoFollowUp", milliseconds(0), std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 confirmed: the device shows them", 0, 0},
        FollowUpCase{"AfterARestartIsConfirmedWithItsTime", milliseconds(20000), milliseconds(1000), std::nullopt,
                     false, "Settings for 02:00:00:00:00:07 confirmed after 2", 5, 7},
        FollowUpCase{"AppliedWithoutGoingSilent", milliseconds(7000), std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 confirmed after ", 1, 3},
        FollowUpCase{"NeverAnsweringWithThemEndsAfterTwoMinutes", std::nullopt, std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 not confirmed: in 2 minutes the device answered only with other "
                     "values",
                     28, 31},
        FollowUpCase{"SilentForGoodEndsAfterTwoMinutes", std::nullopt, milliseconds(0), std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 not confirmed: the device did not answer within 2 minutes", 28, 31},
        FollowUpCase{"SearchAgainStopsIt", std::nullopt, std::nullopt, milliseconds(9000), true, "", 2, 3},
        FollowUpCase{"OpeningASetupWindowStopsIt", std::nullopt, milliseconds(0), milliseconds(9000), false, "", 2,
                     3}),
    [](const testing::TestParamInfo<FollowUpCase>& info) { return std::string(info.param.name); });

// Offers replies that each miss one condition, then the right one: first the old values, then
// another device with all the new values, then the right device with only the new host name.
TEST(SearchStatus, ASetTelegramIsConfirmedOnlyByItsDeviceShowingEveryNewValue) {
    const TelegramBytes before = Reply(7, "old-name");
    const TelegramBytes set = BuildSetTelegram(before, NewValues());
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);

    SearchStatus status = Listening();
    status.SetTelegramSent(set, true, T0);
    EXPECT_TRUE(Offers(status, "Settings sent to 02:00:00:00:00:07, waiting for its answer", MessageKind::PROGRESS,
                       Action::NONE));
    // Setting a device starts a 3 s wait of its own, before any query has been reported.
    ASSERT_EQ(status.NextDeadline(), T0 + 3s);

    status.ReplyArrived(before, T0 + 100ms);  // still the old values
    DiscoveryTelegram other_device(shows.Bytes());
    // Changes only the last MAC byte, from 7 to 8; the values are all the new ones, so the MAC
    // alone must rule this reply out.
    other_device.MacBytes()[5] = 8;
    status.ReplyArrived(other_device.Bytes(), T0 + 200ms);
    DiscoveryTelegram host_only(before);
    host_only.SetHost("new-name");
    status.ReplyArrived(host_only.Bytes(), T0 + 300ms);
    EXPECT_TRUE(Says(status, "waiting for its answer"));

    // At 2.9 s the answer is still within the wait, so the confirmation names no time and no
    // follow-up query is needed.
    status.ReplyArrived(shows.Bytes(), T0 + 2900ms);
    EXPECT_TRUE(Offers(status, "Settings for 02:00:00:00:00:07 confirmed: the device shows them", MessageKind::DONE,
                       Action::NONE));
    EXPECT_FALSE(status.NextDeadline());
    status.Advance(T0 + 60s);
    // The confirmation does not fade with time; it stays until ForgetSetReport takes it away.
    EXPECT_TRUE(Says(status, "confirmed: the device shows them"));
    status.ForgetSetReport();
    EXPECT_FALSE(Says(status, "Settings"));

    // A telegram that did not go out has no answer to wait for: the failure is said at once, with
    // no deadline and no query due.
    status.SetTelegramSent(set, false, T0 + 70s);
    EXPECT_TRUE(Says(status, "Settings for 02:00:00:00:00:07 not sent: sending failed on every network card"));
    EXPECT_FALSE(status.NextDeadline());
    EXPECT_FALSE(status.DueQuery());
}

TEST(SearchStatus, SummaryCountsDevicesAndGivesTheLastQuerysLocalTime) {
    SearchStatus status = Listening();
    EXPECT_EQ(status.Summary(1), "1 device · no query sent");
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 10;
    local.tm_min = 42;
    local.tm_sec = 7;
    // A negative value makes std::mktime work out by itself whether summer time applies, so the
    // hour does not shift.
    local.tm_isdst = -1;
    // std::mktime reads the fields as local time and the summary shows local time, so 10:42:07
    // comes back in whatever zone the test runs.
    status.QuerySent(Query::SENT, Kind::SEARCH, T0, std::mktime(&local));
    EXPECT_EQ(status.Summary(50000), "50000 devices · last query 10:42:07");
    // The second number is the count without the filter. "device" or "devices" follows that one,
    // as the next line shows: 0 of 1 device.
    EXPECT_EQ(status.Summary(3, 40), "3 of 40 devices · last query 10:42:07") << "a filter hides some rows";
    EXPECT_EQ(status.Summary(0, 1), "0 of 1 device · last query 10:42:07");
}

}  // namespace
}  // namespace plim
