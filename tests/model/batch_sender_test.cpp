// The paced sending of a plan's set telegrams, on the test's clock: each
// telegram once, in order, through its device's card; never faster than the
// pace, never more than a burst at one call however the timer fires; Cancel
// half way; failed sends told.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/address_range.h"
#include "model/batch_sender.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using Clock = BatchSender::Clock;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

const Clock::time_point T0 = Clock::time_point{} + 1000s;

TelegramBytes SetTelegram(std::size_t id) {
    return test::ReplyBytes({.type = 2,
                             .host = "dev",
                             .mac = {0x02, 0, 0, static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
                                     static_cast<std::uint8_t>(id)}});
}

std::vector<BatchSender::Telegram> Telegrams(std::size_t count) {
    std::vector<BatchSender::Telegram> telegrams;
    for (std::size_t i = 0; i < count; ++i) telegrams.push_back({SetTelegram(i), static_cast<unsigned>(2 + i % 3), i});
    return telegrams;
}

// What went out, as the network and the callback saw it.
struct Wire {
    struct Send {
        TelegramBytes set;
        unsigned interface_index;
        Clock::time_point at;
    };
    std::vector<Send> sends;
    struct Told {
        TelegramBytes set;
        bool sent;
        Clock::time_point at;
    };
    std::vector<Told> told;
    std::size_t fail_every = 0;  // every this many sends fails; 0: none

    BatchSender::Send Sender() {
        return [this](const TelegramBytes& set, unsigned interface_index, Clock::time_point at) {
            sends.push_back({set, interface_index, at});
            const bool fails = fail_every != 0 && sends.size() % fail_every == 0;
            return SendResult{fails ? SendResult::Outcome::NO_CARD : SendResult::Outcome::SENT, {}};
        };
    }
    BatchSender::Sent Callback() {
        return [this](const TelegramBytes& set, bool sent, Clock::time_point at) { told.push_back({set, sent, at}); };
    }
};

// How the caller's timer fires: at the deadline asked for, late by a
// fixed amount, or on coarse ticks whatever was asked.
struct TimerCase {
    const char* name;
    Clock::duration late;  // after each deadline
    Clock::duration tick;  // 0: at the deadline (plus `late`)
    std::size_t telegrams;
};

class Pace : public testing::TestWithParam<TimerCase> {};

TEST_P(Pace, EachTelegramOnceInOrderNeverFasterThanThePace) {
    const TimerCase& c = GetParam();
    Wire wire;
    BatchSender sender(Telegrams(c.telegrams), wire.Sender(), wire.Callback(), T0);
    ASSERT_EQ(sender.NextDeadline(), T0);
    Clock::time_point now = T0;
    std::size_t calls = 0;
    std::size_t most_in_one_call = 0;
    while (const auto deadline = sender.NextDeadline()) {
        if (c.tick == Clock::duration::zero()) {
            now = std::max(now, *deadline + c.late);
        } else {
            do now += c.tick;
            while (now < *deadline);
        }
        const std::size_t before = wire.sends.size();
        sender.Advance(now);
        most_in_one_call = std::max(most_in_one_call, wire.sends.size() - before);
        ASSERT_LT(++calls, 100'000u) << "the sender never finishes";
    }
    EXPECT_TRUE(sender.Done());
    EXPECT_LE(most_in_one_call, BatchSender::BURST) << "bounded work a call";

    const auto telegrams = Telegrams(c.telegrams);
    ASSERT_EQ(wire.sends.size(), c.telegrams);
    ASSERT_EQ(wire.told.size(), c.telegrams);
    for (std::size_t i = 0; i < c.telegrams; ++i) {
        EXPECT_EQ(wire.sends[i].set, telegrams[i].set) << "in the plan's order, each once";
        EXPECT_EQ(wire.sends[i].interface_index, telegrams[i].interface_index) << "through its device's card";
        EXPECT_EQ(wire.told[i].set, telegrams[i].set);
        EXPECT_EQ(wire.told[i].at, wire.sends[i].at) << "sent and told at the same time";
        EXPECT_TRUE(wire.told[i].sent);
        EXPECT_EQ(sender.StateOf(i), BatchSender::State::SENT);
    }
    // In any stretch of time no more than a burst beyond the pace.
    for (std::size_t first = 0; first < c.telegrams; ++first) {
        for (std::size_t last = first + BatchSender::BURST; last < c.telegrams; last += 97) {
            const auto span = wire.told[last].at - wire.told[first].at;
            const auto allowed = BatchSender::BURST + static_cast<std::size_t>(span / BatchSender::INTERVAL);
            ASSERT_LE(last - first + 1, allowed) << "telegrams " << first << " to " << last;
        }
    }
    // ... and the pace is kept: a timer at the deadline, or late by less
    // than an interval, loses no time; coarse ticks get a burst less one
    // at least.
    const auto took = wire.told.back().at - T0;
    if (c.tick == Clock::duration::zero()) {
        EXPECT_LE(took, static_cast<int>(c.telegrams - 1) * BatchSender::INTERVAL + c.late);
    } else {
        EXPECT_LE(took, static_cast<int>(c.telegrams / (BatchSender::BURST - 1) + 1) * c.tick);
    }
    EXPECT_EQ(sender.Count().sent, c.telegrams);
    EXPECT_EQ(sender.ProgressText(), "Settings sent to " + std::to_string(c.telegrams) + " of " +
                                         std::to_string(c.telegrams) + " devices");
}

INSTANTIATE_TEST_SUITE_P(Timers, Pace,
                         testing::Values(TimerCase{"AtTheDeadline", 0ms, 0ms, 1000},
                                         TimerCase{"OneMillisecondLate", 1ms, 0ms, 1000},
                                         TimerCase{"WindowsTicks", 0ms, 15600us, 1000},
                                         TimerCase{"TenThousand", 0ms, 0ms, 10000},
                                         TimerCase{"One", 0ms, 0ms, 1}),
                         test::CASE_NAME);

TEST(BatchSender, AWindowBusyForASecondGetsOneBurstNotTheBacklog) {
    Wire wire;
    BatchSender sender(Telegrams(1000), wire.Sender(), wire.Callback(), T0);
    sender.Advance(T0);
    ASSERT_EQ(wire.sends.size(), BatchSender::BURST);
    sender.Advance(T0 + 1s);
    EXPECT_EQ(wire.sends.size(), 2 * BatchSender::BURST) << "what was missed is not made up in one go";
    ASSERT_TRUE(sender.NextDeadline());
    EXPECT_EQ(*sender.NextDeadline(), T0 + 1s + BatchSender::INTERVAL);
    sender.Advance(*sender.NextDeadline());
    EXPECT_EQ(wire.sends.size(), 2 * BatchSender::BURST + 1);
}

TEST(BatchSender, CancelHalfWayStopsTheRestAndKeepsThoseSent) {
    Wire wire;
    BatchSender sender(Telegrams(100), wire.Sender(), wire.Callback(), T0);
    while (sender.Count().sent < 50) sender.Advance(*sender.NextDeadline());
    const std::size_t sent = wire.sends.size();
    sender.Cancel();
    EXPECT_TRUE(sender.Done());
    EXPECT_FALSE(sender.NextDeadline());
    sender.Advance(T0 + 60s);
    EXPECT_EQ(wire.sends.size(), sent) << "nothing after Cancel";
    EXPECT_EQ(wire.told.size(), sent) << "only what went out is followed";
    EXPECT_EQ(sender.Count().cancelled, 100 - sent);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(sender.StateOf(i), i < sent ? BatchSender::State::SENT : BatchSender::State::CANCELLED) << i;
    }
    EXPECT_EQ(sender.ProgressText(), "Sending cancelled: " + std::to_string(sent) + " of 100 sent");
}

// The search's SendSet follows what it sends itself: no callback needed.
TEST(BatchSender, SendsWithoutACallback) {
    Wire wire;
    BatchSender sender(Telegrams(9), wire.Sender(), {}, T0);
    while (const auto deadline = sender.NextDeadline()) sender.Advance(*deadline);
    EXPECT_EQ(wire.sends.size(), 9u);
    EXPECT_EQ(wire.sends.back().at, T0 + 5 * BatchSender::INTERVAL) << "a burst of four, then one an interval";
    EXPECT_EQ(sender.Count().sent, 9u);
}

TEST(BatchSender, TellsTheTelegramsThatCouldNotGoOut) {
    Wire wire;
    wire.fail_every = 4;
    BatchSender sender(Telegrams(10), wire.Sender(), wire.Callback(), T0);
    EXPECT_EQ(sender.ProgressText(), "Sending settings: 0 of 10 sent…");
    while (const auto deadline = sender.NextDeadline()) sender.Advance(*deadline);
    EXPECT_EQ(sender.Count().failed, 2u);
    EXPECT_EQ(sender.Count().sent, 8u);
    EXPECT_FALSE(wire.told[3].sent);
    EXPECT_FALSE(wire.told[7].sent);
    EXPECT_TRUE(wire.told[4].sent);
    EXPECT_EQ(sender.StateOf(3), BatchSender::State::FAILED);
    EXPECT_EQ(sender.ProgressText(), "Settings sent to 8 of 10 devices · 2 could not be sent on any network card");
}

TEST(BatchSender, SendsOnlyThePlansChangesAndNothingOfABlockedPlan) {
    const auto device = [](std::uint8_t id, unsigned card) {
        return std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "d",
                                                                  .mac = {2, 0, 0, 0, 0, id},
                                                                  .ip = {198, 18, 0, id},
                                                                  .mask = {255, 255, 255, 0},
                                                                  .config_ip = {198, 18, 0, id}}),
                                                card);
    };
    const std::vector<NodeRecord> devices = {device(10, 2), device(11, 3), device(12, 2)};
    // The second has 198.18.0.11 already.
    RangeRequest range;
    range.first_address = ReadStrictIp("198.18.0.10").value();
    Plan plan = AssignRange(devices, range);
    plan.changes[0].values.config_ip.reset();  // as if it were unchanged too
    SetupValues moved;
    moved.config_ip = ReadStrictIp("198.18.0.50").value();
    plan.changes[2] = PlanChange(devices[2], moved);
    const auto telegrams = BatchSender::TelegramsOf(plan);
    ASSERT_EQ(telegrams.size(), 1u);
    EXPECT_EQ(telegrams[0].change, 2u);
    EXPECT_EQ(telegrams[0].interface_index, 2u);
    EXPECT_EQ(telegrams[0].set, plan.changes[2].set_telegram);

    plan.wrong_lines.push_back({4, "ip", "wrong"});
    EXPECT_TRUE(BatchSender::TelegramsOf(plan).empty()) << "nothing is sent while a line is wrong";
    plan.wrong_lines.clear();
    plan.changes[2].problems.push_back({ChangeProblem::Kind::SAME_ADDRESS, "same"});
    EXPECT_TRUE(BatchSender::TelegramsOf(plan).empty());
}

}  // namespace
}  // namespace plim
