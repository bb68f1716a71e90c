// The receiver's store: one notice per hand-over of replies, of the start
// report and of a changed drop count; the bound and what it refuses; the
// drop counts since the last query. No network.
#include <gtest/gtest.h>

#include <cstdint>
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
    EXPECT_FALSE(pending.SystemDropCounter(5)) << "a notice is already out";
    EXPECT_EQ(pending.Take().replies, Replies(1, 3)) << "everything, oldest first, with its interface";
    EXPECT_TRUE(pending.Take().replies.empty());
    EXPECT_FALSE(pending.Add({})) << "taken and still empty";
    EXPECT_TRUE(pending.Add(Replies(4, 1))) << "the take re-armed the notice";
    EXPECT_EQ(pending.Take().replies, Replies(4, 1));

    // Drops after the last reply are news as replies are; an unchanged count is not.
    EXPECT_FALSE(pending.SystemDropCounter(5));
    EXPECT_TRUE(pending.SystemDropCounter(9));
    EXPECT_EQ(pending.Take().drops, (DropCounts{9, 0}));
    EXPECT_FALSE(pending.SystemDropCounter(9));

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
        pending.SystemDropCounter(c.at_query);
        pending.MarkQuery();
        pending.SystemDropCounter(c.now);
        EXPECT_EQ(pending.Drops(), (DropCounts{c.dropped, 0})) << c.at_query << " -> " << c.now;
        EXPECT_EQ(pending.Drops().Total(), c.dropped);
    }
}

}  // namespace
}  // namespace plim
