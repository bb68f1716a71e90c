// Handing replies from the receiver thread to the GUI thread: the receiver
// fills its store and queues a notice of its own event type; the handler
// takes everything pending. No network, no display.
#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/app.h>
#include <wx/init.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "ui/telegram_event.h"

namespace plim {
namespace {

ReceivedReply Reply(std::uint32_t mark) { return {test::MarkedReply(mark), 3}; }

class Target : public wxEvtHandler {
public:
    Target() { Bind(EVT_TELEGRAMS, &Target::OnTelegram, this); }
    std::vector<ReceivedReply> taken;
    int notices = 0;

private:
    void OnTelegram(TelegramEvent& event) {
        ++notices;
        const auto replies = event.Take().replies;
        taken.insert(taken.end(), replies.begin(), replies.end());
    }
};

// Stands in for the receiver thread: adds replies in batches as fast as it
// can and notices as the receiver does, while this thread handles notices
// the way the GUI loop does. Every reply arrives once, in order, and never
// is more than one notice queued.
TEST(TelegramEvent, AFloodFromAnotherThreadArrivesWholeInOrderWithOneNoticeOutAtATime) {
    constexpr std::uint32_t REPLIES = 200000;
    constexpr std::uint32_t BATCH = 64;
    Target target;
    const auto notify = QueueTelegramsTo(&target);
    const auto pending = std::make_shared<PendingReplies>(REPLIES);
    std::atomic<int> queued{0};
    std::thread receiver([&] {
        std::vector<ReceivedReply> batch;
        for (std::uint32_t mark = 0; mark < REPLIES; mark += BATCH) {
            batch.clear();
            for (std::uint32_t i = mark; i < mark + BATCH && i < REPLIES; ++i) batch.push_back(Reply(i));
            if (pending->Add(batch)) {
                ++queued;
                notify(pending);
            }
        }
    });
    int most_outstanding = 0;
    while (target.taken.size() < REPLIES) {
        most_outstanding = std::max(most_outstanding, queued.load() - target.notices);
        if (wxAppConsole::GetInstance()->HasPendingEvents()) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        } else {
            std::this_thread::yield();
        }
    }
    receiver.join();

    ASSERT_EQ(target.taken.size(), REPLIES);
    for (std::uint32_t i = 0; i < REPLIES; ++i) ASSERT_EQ(target.taken[i], Reply(i)) << "reply " << i;
    EXPECT_LE(most_outstanding, 1);
    EXPECT_EQ(queued.load(), target.notices) << "every notice was handled";
    EXPECT_EQ(pending->Drops(), DropCounts{});
}

TEST(TelegramEvent, ANoticeHandledLateTakesWhatCameAfterItAndItsCopyTakesFromTheSameStore) {
    const auto pending = std::make_shared<PendingReplies>();
    ASSERT_TRUE(pending->Add(std::vector<ReceivedReply>{Reply(1)}));
    TelegramEvent notice(pending);
    EXPECT_EQ(notice.GetEventType(), EVT_TELEGRAMS);
    ASSERT_FALSE(pending->Add(std::vector<ReceivedReply>{Reply(2)}));

    const std::unique_ptr<wxEvent> copy(notice.Clone());
    auto* queued = dynamic_cast<TelegramEvent*>(copy.get());
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->Take().replies, (std::vector<ReceivedReply>{Reply(1), Reply(2)}));
    EXPECT_TRUE(notice.Take().replies.empty()) << "taken once, by whichever copy is handled";
    TelegramEvent without_store;
    EXPECT_TRUE(without_store.Take().replies.empty()) << "a notice without a store carries nothing";
}

}  // namespace
}  // namespace plim

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const wxInitializer initializer;  // the event machinery, without a display
    if (!initializer.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
