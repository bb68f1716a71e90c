// Commissioning many devices in one go through the search, on a segment and
// a clock of the test's own: each device's set telegram once, through its
// card, paced; one query after the last; every device followed to its
// outcome; Cancel half way; following stopped from outside; a plan that
// blocks sends nothing.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/address_range.h"
#include "model/change_check.h"
#include "model/commissioning.h"
#include "tests/support/printers.h"
#include "tests/support/search_segment.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::ETH0;
using test::ETH1;
using test::Segment;
using State = ReportRow::State;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// Must be even, as a test expects exactly half on eth1, and small enough for the test devices'
// numbering.
constexpr unsigned DEVICES = 100;

// Devices 1 to 100 answered the search, the even ones on eth1.
void Search(Segment& segment) {
    // Leaves the segment with all devices listed and at rest. The last loop runs out what the
    // search still sends by itself, so that a query seen later can be put down to the batch.
    segment.Start();
    std::vector<ReceivedReply> replies;
    for (unsigned id = 1; id <= DEVICES; ++id) replies.push_back({test::Device(id), id % 2 == 0 ? ETH1 : ETH0});
    segment.Answer(replies);
    while (segment.UntilSent()) {
    }
}

// 198.18.0.100 on, /16 (both cards' subnets lie in it), named press-01 on.
Plan RangePlan(const Segment& segment, const char* first = "198.18.0.100") {
    // The check gets the selection as the full list too, since here every listed device is
    // planned.
    std::vector<NodeRecord> selection = segment.nodes.AllRecords();
    RangeRequest request;
    request.first_address = ReadStrictIp(first).value();
    request.mask = ReadStrictIp("255.255.0.0").value();
    std::string problem;
    request.host = HostPattern::Read("press-{n:02}", problem);
    // Gives the plan a fixed order. The tests compare the telegrams sent with the changes index by
    // index.
    request.order = AssignOrder::MAC;
    Plan plan = AssignRange(selection, request);
    CheckPlan(plan, selection, segment.cards);
    return plan;
}

// What a device that took `set` answers with.
TelegramBytes Showing(const TelegramBytes& set) {
    // Copies the telegram and changes its type alone, so the values come back exactly as they were
    // sent.
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);
    return shows.Bytes();
}

// What one run of Send() saw. sets and cards run in parallel: cards[i] is the card that sets[i]
// went through.
struct Sent {
    std::vector<TelegramBytes> sets;
    std::vector<unsigned> cards;
    // The largest number of set telegrams in one round of the clock, to hold against
    // BatchSender::BURST.
    std::size_t most_at_once = 0;
    std::size_t queries_after_last_set = 0;
    // Measured on the segment's clock, so the pacing can be tested without waiting.
    std::chrono::steady_clock::duration took{};
};

// Lets the batch send as its deadlines come, the search running beside it,
// until nothing is left to send or `stop_after` telegrams went out.
Sent Send(Segment& segment, Commissioning& batch, std::size_t stop_after = SIZE_MAX) {
    // Works by reading the segment's log: after each step of the clock it goes through the newly
    // logged datagrams, where an entry without a telegram is a query. It returns when the batch
    // names no further deadline or enough was sent.
    Sent sent;
    const auto start = segment.now;
    // Skips what the search sent before the batch began.
    const std::size_t first = segment.sent.size();
    // segment.set_through has one card for each set telegram of segment.sent.
    auto card = static_cast<std::size_t>(std::count_if(segment.sent.begin(), segment.sent.end(),
                                                        [](const auto& one) { return one.has_value(); }));
    // The first burst is due at once, before any deadline is asked for.
    batch.Advance(segment.Now());
    for (std::size_t seen = first;;) {
        std::size_t sets_now = 0;
        for (; seen < segment.sent.size(); ++seen) {
            if (!segment.sent[seen]) {
                ++sent.queries_after_last_set;
                continue;
            }
            // Once a query was seen, a further set telegram is an error: the batch must ask after
            // its last telegram and not in between.
            EXPECT_EQ(sent.queries_after_last_set, 0u) << "a query before the last set telegram";
            sent.sets.push_back(*segment.sent[seen]);
            // The card list has entries for set telegrams alone, so it needs its own index, which
            // does not move on a query. at() throws if the two ever fall apart.
            sent.cards.push_back(segment.set_through.at(card++));
            ++sets_now;
        }
        sent.most_at_once = std::max(sent.most_at_once, sets_now);
        // Looked at after a whole round, so a burst may run past the limit: with 50 asked for, the
        // result is 50 up to 50 + BURST - 1.
        if (sent.sets.size() >= stop_after) break;
        const auto next = batch.NextDeadline();
        if (!next) break;
        // A deadline may already have passed; the larger value keeps the clock from going back.
        segment.now = std::max(segment.now, *next);
        batch.Advance(segment.Now());
        segment.search.Advance(segment.Now());
    }
    sent.took = segment.now - start;
    return sent;
}

// Changes that alter nothing get no telegram and are left out. PlannedCards() uses the same test,
// so both lists match index by index.
std::vector<TelegramBytes> PlannedSets(const Plan& plan) {
    std::vector<TelegramBytes> sets;
    for (const PlannedChange& change : plan.changes) {
        if (change.Changes()) sets.push_back(change.set_telegram);
    }
    return sets;
}

std::vector<unsigned> PlannedCards(const Plan& plan) {
    std::vector<unsigned> cards;
    for (const PlannedChange& change : plan.changes) {
        if (change.Changes()) cards.push_back(change.device->interface_index);
    }
    return cards;
}

// Counts the rows itself, so that a test can hold it against the report's own Count().
std::size_t Count(const CommissionReport& report, State state) {
    return static_cast<std::size_t>(std::count_if(report.rows.begin(), report.rows.end(),
                                                  [state](const ReportRow& row) { return row.state == state; }));
}

TEST(Commissioning, SendsEachDeviceItsTelegramOnceThroughItsCardPacedThenOneQueryAndFollowsAllToConfirmed) {
    Segment segment;
    Search(segment);
    const Plan plan = RangePlan(segment);
    ASSERT_FALSE(plan.Blocked());
    // Unless all 100 devices are to be sent to, the counts below mean nothing.
    ASSERT_EQ(plan.ToSend(), DEVICES);

    Commissioning batch(segment.search, plan, segment.Now());
    EXPECT_TRUE(batch.Sending());
    // Creating the batch sends nothing yet; that begins with the first Advance().
    EXPECT_EQ(batch.ProgressText(), "Sending settings: 0 of 100 sent…");
    const Sent sent = Send(segment, batch);
    EXPECT_EQ(sent.sets, PlannedSets(plan)) << "each telegram once, byte for byte, in the plan's order";
    EXPECT_EQ(sent.cards, PlannedCards(plan)) << "each through the card its device answered on";
    EXPECT_EQ(std::count(sent.cards.begin(), sent.cards.end(), ETH1), DEVICES / 2);
    EXPECT_LE(sent.most_at_once, BatchSender::BURST);
    // A burst may go at once and the remaining telegrams wait one interval each. With a burst of 4
    // that is at least 96 intervals for 100 devices.
    EXPECT_GE(sent.took, (DEVICES - BatchSender::BURST) * BatchSender::INTERVAL) << "paced";
    EXPECT_EQ(sent.queries_after_last_set, 1u) << "one query after the last telegram, as a setup window's closing";
    EXPECT_FALSE(batch.Sending());
    EXPECT_FALSE(batch.Settled()) << "every device is still waited for";
    EXPECT_EQ(batch.ProgressText(), "Confirmed 0 of 100 · 100 waiting…");

    // Every device answers that query with what it was sent.
    std::vector<ReceivedReply> answers;
    // Each answer comes in through the card its telegram left by.
    for (std::size_t i = 0; i < sent.sets.size(); ++i) answers.push_back({Showing(sent.sets[i]), sent.cards[i]});
    segment.Answer(answers);
    EXPECT_TRUE(batch.Settled());
    const CommissionReport report = batch.Report();
    EXPECT_EQ(report.Count(State::CONFIRMED), DEVICES);
    EXPECT_EQ(Count(report, State::CONFIRMED), DEVICES);
    EXPECT_EQ(batch.ProgressText(), "Confirmed 100 of 100");
    EXPECT_TRUE(segment.Says("Settings confirmed for all 100 devices")) << segment.All();
}

TEST(Commissioning, CancelHalfWaySendsNoMoreAndStillFollowsThoseSent) {
    Segment segment;
    Search(segment);
    const Plan plan = RangePlan(segment);
    Commissioning batch(segment.search, plan, segment.Now());
    // Stops the clock in the middle of the batch, with telegrams still queued.
    const Sent before = Send(segment, batch, 50);
    ASSERT_GE(before.sets.size(), 50u);
    ASSERT_LT(before.sets.size(), 50u + BatchSender::BURST);
    const std::size_t sent = before.sets.size();

    batch.Cancel(segment.Now());
    EXPECT_FALSE(batch.Sending());
    // No deadline means that the batch itself will not wake again; following goes on through the
    // search.
    EXPECT_FALSE(batch.NextDeadline());
    EXPECT_EQ(segment.sent.back(), std::nullopt) << "the query for those sent goes out at once";
    // Marks the log here, so that what is sent after Cancel can be looked at alone.
    const std::size_t datagrams = segment.sent.size();

    // The devices sent to answer with their new values; nothing more is sent
    // to the others however long the window runs.
    std::vector<ReceivedReply> answers;
    // The replies all come in by eth0, also those of devices sent to through eth1, and are still
    // expected to confirm.
    for (const TelegramBytes& set : before.sets) answers.push_back({Showing(set), ETH0});
    segment.Answer(answers);
    // Longer than the longest wait, so a telegram that was merely delayed would show by now.
    segment.Step(200s);
    batch.Advance(segment.Now());
    // Counts set telegrams and not queries, which the search may go on sending.
    EXPECT_EQ(std::count_if(segment.sent.begin() + static_cast<std::ptrdiff_t>(datagrams), segment.sent.end(),
                            [](const auto& one) { return one.has_value(); }),
              0);
    EXPECT_TRUE(batch.Settled());
    const CommissionReport report = batch.Report();
    EXPECT_EQ(report.Count(State::CONFIRMED), sent);
    EXPECT_EQ(report.Count(State::CANCELLED), DEVICES - sent);
    EXPECT_EQ(batch.ProgressText(), "Confirmed " + std::to_string(sent) + " of 100 · " + std::to_string(DEVICES - sent) +
                                        " not sent");
}

TEST(Commissioning, FollowingStoppedFromOutsideKeepsWhatWasKnownAndSendsNothingMore) {
    Segment segment;
    Search(segment);
    const Plan plan = RangePlan(segment);
    Commissioning batch(segment.search, plan, segment.Now());
    // May send a few more than 60, so the expected counts below are taken from sets.size(): with
    // 62 sent, 12 would be silent and 38 cancelled.
    const Sent sent = Send(segment, batch, 60);
    // 30 show their values, 20 answer with their old ones, 10 are silent;
    // the rest is not sent yet when the user presses F5.
    std::vector<ReceivedReply> answers;
    for (std::size_t i = 0; i < 30; ++i) answers.push_back({Showing(sent.sets[i]), ETH0});
    // Index i names the same device in the plan and in the sent list, because every change is sent
    // and in order. Its record holds the telegram from before the change.
    for (std::size_t i = 30; i < 50; ++i) answers.push_back({plan.changes[i].device->telegram, ETH0});
    segment.Answer(answers);
    // The batch is stopped before the search's rows are emptied, and its report must still know
    // the outcomes afterwards.
    batch.Stop();
    segment.search.RowsEmptied();

    EXPECT_TRUE(batch.Stopped());
    EXPECT_TRUE(batch.Settled());
    EXPECT_FALSE(batch.Sending());
    const std::size_t datagrams = segment.sent.size();
    segment.Step(10s);
    batch.Advance(segment.Now());
    // Queries count here too, unlike after Cancel: a stopped batch no longer follows anyone.
    EXPECT_EQ(segment.sent.size(), datagrams) << "nothing more of the batch";
    const CommissionReport report = batch.Report();
    EXPECT_EQ(report.Count(State::CONFIRMED), 30u);
    // Stopping settles these at once: an old answer becomes NOT_CONFIRMED and silence NO_ANSWER,
    // without the longest wait, so that nobody stays WAITING.
    EXPECT_EQ(report.Count(State::NOT_CONFIRMED), 20u);
    EXPECT_EQ(report.Count(State::NO_ANSWER), sent.sets.size() - 50);
    EXPECT_EQ(report.Count(State::CANCELLED), DEVICES - sent.sets.size());
    EXPECT_EQ(report.Count(State::WAITING), 0u);
    EXPECT_EQ(Count(report, State::WAITING), 0u) << "the rows agree with the counts";
    EXPECT_EQ(Count(report, State::NO_ANSWER), sent.sets.size() - 50);
}

TEST(Commissioning, DevicesThatRestartAreConfirmedWhenBackAndOneThatNeverAnswersIsGivenUp) {
    Segment segment;
    Search(segment);
    const Plan plan = RangePlan(segment);
    Commissioning batch(segment.search, plan, segment.Now());
    // Taken before Send(), since the first burst leaves at this very moment.
    const auto first_sent = segment.now;
    const Sent sent = Send(segment, batch);
    ASSERT_EQ(sent.sets.size(), DEVICES);
    // Each query is answered 5 ms later: by every device but the last once
    // 5 s have passed since its telegram, then with its new values.
    std::size_t queries = segment.sent.size();
    std::optional<std::chrono::steady_clock::time_point> settled_at;
    // The limit ends the test with a failure should the batch never settle.
    while (!batch.Settled() && segment.now < first_sent + 200s) {
        const auto deadline = segment.search.NextDeadline();
        // Without a deadline the clock could not move on and the silent device would never be
        // given up.
        ASSERT_TRUE(deadline) << "devices waited for, and no deadline";
        segment.now = std::max(segment.now, *deadline);
        segment.search.Advance(segment.Now());
        for (; queries < segment.sent.size(); ++queries) {
            if (segment.sent[queries]) continue;
            segment.Step(5ms);
            std::vector<ReceivedReply> answers;
            // Leaves out the last device, which is the one that never answers.
            for (std::size_t i = 0; i + 1 < sent.sets.size(); ++i) {
                // Takes device i as sent i intervals after the first, so device 10 answers from 5
                // s plus 10 intervals on. The first burst left sooner than this reckons, so no
                // device answers less than 5 s after its telegram.
                if (segment.now >= first_sent + 5s + static_cast<int>(i) * BatchSender::INTERVAL) {
                    answers.push_back({Showing(sent.sets[i]), sent.cards[i]});
                }
            }
            segment.Answer(answers);
        }
        // Keeps the first moment at which 99 are confirmed; the loop goes on for the silent one.
        if (!settled_at && batch.Report().Count(State::CONFIRMED) == DEVICES - 1) settled_at = segment.now;
    }
    ASSERT_TRUE(settled_at) << "the restarted devices were never all confirmed";
    // Counted from the last telegram and not the first, so the time spent on pacing is not held
    // against the devices.
    EXPECT_LE(*settled_at - (first_sent + sent.took), 15s) << "confirmed within 15 s of the last telegram";
    ASSERT_TRUE(batch.Settled());
    const CommissionReport report = batch.Report();
    EXPECT_EQ(report.Count(State::CONFIRMED), DEVICES - 1);
    EXPECT_EQ(report.Count(State::NO_ANSWER), 1u);
    EXPECT_GE(segment.now - first_sent, SetFollowUp::LONGEST) << "given up only after the longest wait";
}

TEST(Commissioning, AFailedSendIsReportedAndNotFollowed) {
    Segment segment;
    Search(segment);
    const Plan plan = RangePlan(segment);
    // Set after the search has run, so it is the batch's telegrams that fail.
    segment.set_result = {SendResult::Outcome::CARD_GONE, {}};
    Commissioning batch(segment.search, plan, segment.Now());
    const Sent sent = Send(segment, batch);
    // The segment logs a telegram even if its result is a failure, so this counts attempts. One
    // failure does not end the batch.
    EXPECT_EQ(sent.sets.size(), DEVICES) << "each was tried";
    EXPECT_EQ(sent.queries_after_last_set, 0u) << "nothing went out: no query for it";
    // Failed sends are final: nobody is waited for, so the batch is settled without the clock
    // moving on.
    EXPECT_TRUE(batch.Settled());
    EXPECT_EQ(batch.Report().Count(State::SEND_FAILED), DEVICES);
    EXPECT_EQ(batch.ProgressText(), "Confirmed 0 of 100 · 100 not sent");
}

TEST(Commissioning, APlanThatBlocksSendsNothingAtAll) {
    Segment segment;
    Search(segment);
    // 198.18.255.200 on runs past 198.18.0.0/16.
    const Plan plan = RangePlan(segment, "198.18.255.200");
    ASSERT_TRUE(plan.Blocked());
    const std::size_t datagrams = segment.sent.size();
    // The batch takes a blocked plan without complaint and is then simply done: not sending, no
    // deadline, settled.
    Commissioning batch(segment.search, plan, segment.Now());
    EXPECT_FALSE(batch.Sending());
    EXPECT_FALSE(batch.NextDeadline());
    // Advancing it by hand and letting time pass must not wake it either.
    batch.Advance(segment.Now());
    segment.Step(10s);
    EXPECT_EQ(segment.sent.size(), datagrams) << "neither a set telegram nor a query";
    EXPECT_TRUE(batch.Settled());
}

}  // namespace
}  // namespace plim
