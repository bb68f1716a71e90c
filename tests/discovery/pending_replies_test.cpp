// The receiver's store: one notice per hand-over of replies, of the start
// report, of a changed drop count, of changed cards and of a receive error
// come or gone; the bound and what it refuses; the drop counts since the
// last query, with what they count. No network.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <limits>
#include <vector>

#include "discovery/pending_replies.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

ReceivedReply Reply(std::uint32_t mark, unsigned interface_index = 2) {
    return {test::MarkedReply(mark), interface_index};
}

DropReading Socket(std::uint32_t counter) { return {counter, DropScope::SOCKET}; }
DropReading System(std::uint32_t counter) { return {counter, DropScope::SYSTEM}; }

std::vector<ReceivedReply> Replies(std::uint32_t first, std::uint32_t count) {
    std::vector<ReceivedReply> replies;
    for (std::uint32_t mark = first; mark < first + count; ++mark) replies.push_back(Reply(mark));
    return replies;
}

TEST(PendingReplies, NoticesOnlyWhenNewsComesInAfterTheLastTake) {
    PendingReplies pending;
    EXPECT_FALSE(pending.Add({})) << "nothing pending, nothing to tell";
    EXPECT_TRUE(pending.Add(Replies(1, 2)));
    EXPECT_FALSE(pending.Add(Replies(3, 1))) << "a notice is already out";
    EXPECT_FALSE(pending.DropCounterRead(Socket(5))) << "a notice is already out";
    EXPECT_EQ(pending.Take().replies, Replies(1, 3)) << "everything, oldest first, with its interface";
    EXPECT_TRUE(pending.Take().replies.empty());
    EXPECT_FALSE(pending.Add({})) << "taken and still empty";
    EXPECT_TRUE(pending.Add(Replies(4, 1))) << "the take re-armed the notice";
    EXPECT_EQ(pending.Take().replies, Replies(4, 1));

    // Drops after the last reply are news as replies are; an unchanged count is not.
    EXPECT_FALSE(pending.DropCounterRead(Socket(5)));
    EXPECT_TRUE(pending.DropCounterRead(Socket(9)));
    EXPECT_EQ(pending.Take().drops, (DropCounts{9, 0}));
    EXPECT_FALSE(pending.DropCounterRead(Socket(9)));

    // So is the start report, handed over once.
    ReceiverStart start;
    start.listen_error = std::make_error_code(std::errc::address_in_use);
    start.owner = {true, "plim-devsim", 4711};
    EXPECT_TRUE(pending.Started(start));
    const ReceiverNews news = pending.Take();
    ASSERT_TRUE(news.start);
    EXPECT_EQ(news.start->listen_error, std::errc::address_in_use);
    EXPECT_EQ(news.start->owner.program, "plim-devsim");
    EXPECT_FALSE(pending.Take().start) << "taken once";
}

TEST(PendingReplies, ABatchHandedBackIsTheRoomForTheNextOne) {
    PendingReplies pending;
    pending.Add(Replies(1, 100));
    std::vector<ReceivedReply> batch = pending.Take().replies;
    const auto room = reinterpret_cast<std::uintptr_t>(batch.data());
    EXPECT_TRUE(pending.Take(std::move(batch)).replies.empty()) << "nothing came in meanwhile";
    EXPECT_TRUE(pending.Add(Replies(200, 50)));
    const std::vector<ReceivedReply> next = pending.Take().replies;
    EXPECT_EQ(next, Replies(200, 50)) << "nothing of the old batch is left in it";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next.data()), room) << "the same memory, not a new allocation";
}

TEST(PendingReplies, KeepsAtMostItsLimitAndCountsTheRestAsRefused) {
    PendingReplies pending(3);
    EXPECT_TRUE(pending.Add(Replies(1, 2)));
    EXPECT_FALSE(pending.Add(Replies(3, 4)));  // room for one of these four
    EXPECT_EQ(pending.Drops(), (DropCounts{0, 3}));
    const ReceiverNews news = pending.Take();
    EXPECT_EQ(news.replies, Replies(1, 3)) << "the oldest are kept, in order";
    EXPECT_EQ(news.drops, (DropCounts{0, 3}));

    // Taking makes room again; the refusals stay counted until the next query.
    EXPECT_TRUE(pending.Add(Replies(7, 3)));
    EXPECT_EQ(pending.Drops(), (DropCounts{0, 3}));
    pending.MarkQuery();
    EXPECT_EQ(pending.Drops(), (DropCounts{0, 0}));
    EXPECT_EQ(pending.Take().replies, Replies(7, 3)) << "a query loses nothing pending";

    // A full store that refuses every reply still tells of it.
    PendingReplies full(0);
    EXPECT_TRUE(full.Add(Replies(1, 1)));
    EXPECT_EQ(full.Take().drops, (DropCounts{0, 1}));
}

TEST(PendingReplies, SystemDropsCountFromTheCounterAtTheLastQueryAlsoAcrossItsWrap) {
    struct Case {
        std::uint32_t at_query;
        std::uint32_t now;
        std::uint64_t dropped;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 17, 17},
        {400, 465, 65},
        {std::numeric_limits<std::uint32_t>::max() - 9, 10, 20},  // the 32-bit counter wrapped
    };
    for (const Case& c : cases) {
        PendingReplies pending;
        pending.DropCounterRead(Socket(c.at_query));
        pending.MarkQuery();
        pending.DropCounterRead(Socket(c.now));
        EXPECT_EQ(pending.Drops(), (DropCounts{c.dropped, 0, DropScope::SOCKET, true})) << c.at_query << " -> " << c.now;
        EXPECT_EQ(pending.Drops().Total(), c.dropped);
    }
}

// A socket's own count starts at 0 at the bind, so its first reading is all
// lost; a count of the whole system's drops has counted other sockets'
// before, so its first reading is where this receiver's count starts. Both
// count from the last query on, and say which they are.
TEST(PendingReplies, DropsCountFromTheBindForTheSocketAndFromTheFirstReadingForTheSystem) {
    struct Case {
        const char* name;
        std::vector<std::optional<DropReading>> before_query;  // none: no query marked
        std::vector<std::optional<DropReading>> after_query;
        DropCounts expected;
    };
    const Case cases[] = {
        {"socket, first reading", {}, {Socket(12)}, {12, 0, DropScope::SOCKET, true}},
        {"system, first reading", {}, {System(5000)}, {0, 0, DropScope::SYSTEM, true}},
        {"system, a reading at the bind, then drops", {}, {System(5000), System(5012)}, {12, 0, DropScope::SYSTEM, true}},
        {"system, from the query", {System(5000), System(5012)}, {System(5020)}, {8, 0, DropScope::SYSTEM, true}},
        {"system, nothing since the query", {System(5000), System(5012)}, {}, {0, 0, DropScope::SYSTEM, true}},
        {"system, across the wrap",
         {System(std::numeric_limits<std::uint32_t>::max() - 1)},
         {System(3)},
         {5, 0, DropScope::SYSTEM, true}},
        {"a failed reading after a good one changes nothing",
         {System(70)},
         {System(75), std::nullopt},
         {5, 0, DropScope::SYSTEM, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingReplies pending;
        for (const auto& reading : c.before_query) pending.DropCounterRead(reading);
        if (!c.before_query.empty()) pending.MarkQuery();
        for (const auto& reading : c.after_query) pending.DropCounterRead(reading);
        EXPECT_EQ(pending.Drops(), c.expected);
        EXPECT_EQ(pending.Take().drops, c.expected);
    }
}

TEST(PendingReplies, WithoutAnyReadingTheCountsSayThatNothingWasCounted) {
    PendingReplies pending;
    EXPECT_TRUE(pending.Drops().counted) << "nothing read yet, nothing failed";
    EXPECT_TRUE(pending.DropCounterRead(std::nullopt)) << "that nothing can be counted is news";
    const ReceiverNews news = pending.Take();
    EXPECT_FALSE(news.drops.counted);
    EXPECT_EQ(news.drops.by_system, 0u);
    EXPECT_FALSE(pending.DropCounterRead(std::nullopt)) << "and told once";
    EXPECT_TRUE(pending.Add(Replies(1, 2)));
    pending.Add(Replies(3, 1));
    EXPECT_FALSE(pending.Take().drops.counted) << "it stays so";

    EXPECT_TRUE(pending.DropCounterRead(System(40)));
    EXPECT_EQ(pending.Take().drops, (DropCounts{0, 0, DropScope::SYSTEM, true})) << "a good reading counts again";
}

TEST(PendingReplies, ChangedCardsAreToldOnceForAnyNumberOfChanges) {
    PendingReplies pending;
    EXPECT_FALSE(pending.Take().cards_changed);
    EXPECT_TRUE(pending.CardsChanged());
    EXPECT_FALSE(pending.CardsChanged()) << "a notice is already out";
    EXPECT_FALSE(pending.Add(Replies(1, 1))) << "a notice is already out";
    ReceiverNews news = pending.Take();
    EXPECT_TRUE(news.cards_changed);
    EXPECT_EQ(news.replies, Replies(1, 1)) << "with whatever else came";
    EXPECT_FALSE(pending.Take().cards_changed) << "taken once";

    // Replies first, then a change before the take: the same notice carries both.
    EXPECT_TRUE(pending.Add(Replies(2, 1)));
    EXPECT_FALSE(pending.CardsChanged());
    news = pending.Take();
    EXPECT_TRUE(news.cards_changed);
    EXPECT_EQ(news.replies, Replies(2, 1));
}

TEST(PendingReplies, AReceiveErrorIsToldWhenItComesAndWhenItGoesAndStandsMeanwhile) {
    const std::error_code broken(ENETDOWN, std::system_category());
    const std::error_code other(ENOBUFS, std::system_category());
    PendingReplies pending;
    EXPECT_FALSE(pending.ReceiveFailing({})) << "working, and it was";
    EXPECT_TRUE(pending.ReceiveFailing(broken));
    EXPECT_EQ(pending.Take().receive_error, broken);
    EXPECT_FALSE(pending.ReceiveFailing(broken)) << "the same error again is no news";
    EXPECT_TRUE(pending.Add(Replies(1, 1)));
    EXPECT_EQ(pending.Take().receive_error, broken) << "it stands for as long as it lasts";
    EXPECT_TRUE(pending.ReceiveFailing(other)) << "another cause is news";
    EXPECT_EQ(pending.Take().receive_error, other);
    EXPECT_TRUE(pending.ReceiveFailing({})) << "working again is news";
    EXPECT_FALSE(pending.Take().receive_error);
    EXPECT_FALSE(pending.ReceiveFailing({}));
}

}  // namespace
}  // namespace plim
