// Handing replies from the receiver thread to the GUI thread: one queued
// menu-command event per batch, id 200, carrying the replies.
#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/init.h>

#include <thread>
#include <vector>

#include "ui/telegram_event.h"

namespace plim {
namespace {

TelegramBytes Reply(std::uint8_t mark) {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    bytes[MAC_OFFSET + MAC_SIZE - 1] = mark;
    return bytes;
}

struct Handled {
    int id;
    wxEventType type;
    std::vector<TelegramBytes> replies;
};

class Target : public wxEvtHandler {
public:
    Target() { Bind(wxEVT_MENU, &Target::OnTelegram, this, ID_TELEGRAM); }
    std::vector<Handled> handled;

private:
    void OnTelegram(wxCommandEvent& event) {
        auto* telegrams = dynamic_cast<TelegramEvent*>(&event);
        ASSERT_NE(telegrams, nullptr);
        handled.push_back({event.GetId(), event.GetEventType(), telegrams->TakeReplies()});
    }
};

TEST(TelegramEvent, BatchesQueuedFromAnotherThreadArriveInOrderOnProcessing) {
    Target target;
    const auto deliver = QueueTelegramsTo(&target);
    std::thread receiver([&] {
        deliver({Reply(1), Reply(2)}, {});
        deliver({Reply(3)}, {});
    });
    receiver.join();
    EXPECT_TRUE(target.handled.empty());  // queued, not handled, until the GUI thread processes

    // Each call handles one pending event, as the GUI loop's idle processing does.
    for (int round = 0; round < 10 && target.handled.size() < 2; ++round) target.ProcessPendingEvents();
    ASSERT_EQ(target.handled.size(), 2u);
    for (const auto& event : target.handled) {
        EXPECT_EQ(event.id, 200);
        EXPECT_EQ(event.type, wxEVT_MENU);
    }
    EXPECT_EQ(target.handled[0].replies, (std::vector<TelegramBytes>{Reply(1), Reply(2)}));
    EXPECT_EQ(target.handled[1].replies, (std::vector<TelegramBytes>{Reply(3)}));
}

TEST(TelegramEvent, TheQueuedCopyCarriesTheReplies) {
    const TelegramEvent original({Reply(7)});
    const std::unique_ptr<wxEvent> copy(original.Clone());
    const auto* telegrams = dynamic_cast<const TelegramEvent*>(copy.get());
    ASSERT_NE(telegrams, nullptr);
    EXPECT_EQ(telegrams->GetId(), ID_TELEGRAM);
    EXPECT_EQ(telegrams->Replies(), std::vector<TelegramBytes>{Reply(7)});
}

}  // namespace
}  // namespace plim

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const wxInitializer initializer;  // the event machinery, without a display
    if (!initializer.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
