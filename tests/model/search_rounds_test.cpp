// The search that completes itself, on a clock of the test's own: scenarios
// of bursts of answers, some with answers lost, played through the search
// as the window plays them (a batch of replies heard every few
// milliseconds, Advance at each deadline, the repeat sent at once when it
// is due), and what the search asked for and said in the end.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/search_rounds.h"
#include "tests/support/printers.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

using namespace std::chrono_literals;
using Clock = SearchRounds::Clock;

const Clock::time_point T0 = Clock::time_point{} + 1000s;

// The answers to one query: the devices that answer, the losses counted,
// and the devices known by the end of it.
struct Burst {
    std::size_t answered;
    DropCounts lost;
    std::size_t known;
    // A loss counted this long after the burst's last reply, with no reply
    // to carry it (the receiver was held meanwhile).
    std::optional<std::chrono::milliseconds> late_loss = std::nullopt;
};

struct Scenario {
    const char* name;
    int max_queries;
    std::vector<Burst> bursts;  // query k is answered by bursts[k], the last one again and again
    bool repeat_fails = false;  // a repeat cannot be sent
    int queries;
    std::vector<std::string> says;  // every message, in order
};

struct Played {
    int queries = 0;
    // For each repeat: how long after the last thing heard it was asked for.
    std::vector<Clock::duration> repeat_after_quiet;
    bool asked_while_answers_came = false;
    std::vector<std::string> said;
};

constexpr std::size_t BATCH = 64;
constexpr auto BATCH_GAP = 2ms;  // well within the quiet time

Played Play(const Scenario& scenario) {
    SearchRounds search(scenario.max_queries);
    Played played;
    Clock::time_point now = T0;
    search.Started(now);
    for (;;) {
        const Burst& burst = scenario.bursts[std::min<std::size_t>(played.queries, scenario.bursts.size() - 1)];
        ++played.queries;
        // The replies in batches, the losses counted as they happen among them.
        Clock::time_point heard = now;
        const std::size_t batches = (burst.answered + BATCH - 1) / BATCH;
        for (std::size_t batch = 1; batch <= batches; ++batch) {
            now += BATCH_GAP;
            const std::size_t answered = std::min(burst.answered, batch * BATCH);
            const DropCounts lost{burst.lost.by_system * batch / batches, burst.lost.by_store * batch / batches};
            search.Heard(answered - std::min(burst.answered, (batch - 1) * BATCH), lost, answered, burst.known, now);
            heard = now;
            search.Advance(now);
            played.asked_while_answers_came |= search.AskAgain();
        }
        if (burst.answered == 0 && burst.lost.Total() > 0) {
            now += BATCH_GAP;
            search.Heard(0, burst.lost, 0, burst.known, now);
            heard = now;
        }
        bool late_loss_told = !burst.late_loss;
        // Time passes from deadline to deadline, as the window's timer lets it.
        for (;;) {
            if (!late_loss_told && (!search.NextDeadline() || heard + *burst.late_loss <= *search.NextDeadline())) {
                now = heard + *burst.late_loss;
                const DropCounts more{burst.lost.by_system + 1, burst.lost.by_store};
                search.Heard(0, more, burst.answered, burst.known, now);
                heard = now;
                late_loss_told = true;
                continue;
            }
            const auto deadline = search.NextDeadline();
            if (!deadline) break;
            now = *deadline;
            search.Advance(now);
        }
        if (!search.AskAgain()) break;
        played.repeat_after_quiet.push_back(now - heard);
        search.AskedAgain(now, !scenario.repeat_fails);
        if (scenario.repeat_fails) break;
    }
    for (const StatusMessage& message : search.Messages()) played.said.push_back(message.text);
    return played;
}

class SearchRoundsScenario : public testing::TestWithParam<Scenario> {};

TEST_P(SearchRoundsScenario, AsksAgainOnlyAfterLostAnswersAndSaysOnlyWhatItKnows) {
    const Scenario& scenario = GetParam();
    const Played played = Play(scenario);
    EXPECT_EQ(played.queries, scenario.queries);
    EXPECT_LE(played.queries, scenario.max_queries) << "never more than the bound";
    EXPECT_FALSE(played.asked_while_answers_came);
    for (const Clock::duration after : played.repeat_after_quiet) {
        EXPECT_EQ(after, SearchRounds::QUIET) << "a repeat goes out once nothing came for the quiet time";
    }
    EXPECT_EQ(played.said, scenario.says);
}

const DropCounts NONE{0, 0};

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SearchRoundsScenario,
    testing::Values(
        Scenario{"NothingLostOneQuery", 5, {{1000, NONE, 1000}}, false, 1, {"All 1000 devices answered"}},
        Scenario{"OneDevice", 5, {{1, NONE, 1}}, false, 1, {"1 device answered"}},
        Scenario{"LostOnceThenComplete",
                 5,
                 {{980, {20, 0}, 980}, {1000, NONE, 1000}},
                 false,
                 2,
                 {"All 1000 devices answered"}},
        Scenario{"LostInEveryQueryStopsAtTheBound",
                 5,
                 {{990, {10, 0}, 1000}},
                 false,
                 5,
                 {"Some devices may still be missing: answers were lost in 5 queries — see README, Many devices"}},
        // Windows counts no drops of the system: only the store's refusals.
        Scenario{"RefusedByTheStoreOnly",
                 5,
                 {{900, {0, 100}, 900}, {1000, NONE, 1000}},
                 false,
                 2,
                 {"All 1000 devices answered"}},
        Scenario{"NoAnswerAtAllSaysNothing", 5, {{0, NONE, 0}}, false, 1, {}},
        Scenario{"EverythingLostAsksAgain", 5, {{0, {300, 0}, 0}, {300, NONE, 300}}, false, 2,
                 {"All 300 devices answered"}},
        // The burst went on after the quiet time (the receiver was held): a
        // loss counted then takes "all answered" back.
        Scenario{"ALossCountedLaterTakesTheConclusionBack",
                 5,
                 {{500, NONE, 500, 400ms}, {500, NONE, 500}},
                 false,
                 2,
                 {"All 500 devices answered"}},
        Scenario{"AnsweredEarlierButNotThisTime",
                 5,
                 {{1000, {5, 0}, 1000}, {999, NONE, 1000}},
                 false,
                 2,
                 {"All 999 devices answered", "1 device listed earlier did not answer this time"}},
        Scenario{"OnceOnly",
                 1,
                 {{990, {10, 0}, 990}},
                 false,
                 1,
                 {"Some devices may still be missing: answers were lost in 1 query — see README, Many devices"}},
        Scenario{"ARepeatThatCannotBeSentEnds",
                 5,
                 {{990, {10, 0}, 990}},
                 true,
                 1,
                 {"Some devices may still be missing: answers were lost in 1 query — see README, Many devices"}}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// The quiet time is a bound, both ways: a pause just shorter than it within
// a burst asks nothing, and a search without a loss never asks, however long
// the clock runs.
TEST(SearchRounds, APauseShorterThanTheQuietTimeIsStillTheSameBurst) {
    SearchRounds search;
    search.Started(T0);
    search.Heard(64, {3, 0}, 64, 64, T0 + 5ms);
    search.Advance(T0 + 5ms + SearchRounds::QUIET - 1ms);
    EXPECT_TRUE(search.Running());
    EXPECT_FALSE(search.AskAgain());
    search.Heard(64, {3, 0}, 128, 128, T0 + 5ms + SearchRounds::QUIET - 1ms);
    ASSERT_EQ(search.NextDeadline(), T0 + 5ms + 2 * SearchRounds::QUIET - 1ms);
    search.Heard(0, {3, 0}, 128, 128, T0 + 300ms);  // nothing new: no answer
    EXPECT_EQ(search.NextDeadline(), T0 + 5ms + 2 * SearchRounds::QUIET - 1ms);
    search.Advance(*search.NextDeadline());
    EXPECT_TRUE(search.AskAgain());
    EXPECT_EQ(search.Messages().at(0).text, "Answers were lost: asking again (2 of 5)…");
    EXPECT_EQ(search.Messages().at(0).kind, StatusMessage::Kind::PROGRESS);

    SearchRounds quiet;
    quiet.Started(T0);
    quiet.Heard(10, {}, 10, 10, T0 + 1ms);
    for (auto at = T0; at < T0 + 60s; at += 100ms) {
        quiet.Advance(at);
        ASSERT_FALSE(quiet.AskAgain());
    }
    EXPECT_TRUE(quiet.Complete());
    EXPECT_FALSE(quiet.NextDeadline());
}

// A new search (F5, a setup window closing) starts from its first query;
// a query that is not the search's leaves it as it was.
TEST(SearchRounds, ANewSearchStartsAgainAndAnotherQueryClosesIt) {
    SearchRounds search;
    search.Started(T0);
    search.Heard(100, {7, 0}, 100, 100, T0 + 10ms);
    search.Advance(T0 + 10ms + SearchRounds::QUIET);
    ASSERT_TRUE(search.AskAgain());
    search.AskedAgain(T0 + 300ms, true);
    EXPECT_EQ(search.Queries(), 2);
    search.Started(T0 + 310ms);  // F5 during the repeats
    EXPECT_EQ(search.Queries(), 1);
    EXPECT_TRUE(search.Messages().empty()) << "a first query is no repeat";
    search.Heard(107, {}, 107, 107, T0 + 320ms);
    search.Advance(T0 + 320ms + SearchRounds::QUIET);
    ASSERT_TRUE(search.Complete());

    search.Close();
    search.Heard(0, {50, 0}, 107, 107, T0 + 2s);
    search.Advance(T0 + 10s);
    EXPECT_FALSE(search.AskAgain()) << "losses of another query are none of the search's";
    EXPECT_EQ(search.Messages().at(0).text, "All 107 devices answered");
}

}  // namespace
}  // namespace plim
