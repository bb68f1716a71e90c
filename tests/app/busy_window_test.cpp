// No reply lost while the window is busy: run as an ordinary user with the
// receive buffer a stock kernel gives one (212,992 bytes asked for, doubled
// by the kernel, no forcing), the main window with its real receiver takes
// the answers of 1,000 simulated devices paced at 25 Mbit/s (why not line
// rate: busy_window_lab_test.sh) while
// its GUI thread is blocked right after the first replies. A receiver that
// stops reading while a hand-over is out lost about half of them here.
// The simulator (started by busy_window_lab_test.sh) answers two queries.
#include <unistd.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/weakref.h>

#include "discovery/transport.h"
#include "model/node_list.h"
#include "tests/support/gui_test.h"
#include "ui/main_frame.h"
#include "ui/telegram_event.h"

namespace plim {

void PrintTo(const DropCounts& dropped, std::ostream* out) {
    *out << dropped.by_system << " by the system, " << dropped.by_store << " by the store";
}

namespace {

using test::WaitFor;
using namespace std::chrono_literals;

constexpr int DEVICES = 1000;
constexpr int STOCK_BUFFER_REQUEST = 212992;
// Longer than the whole paced answer (about 35 ms): the rest of it arrives
// while the window can't take anything.
constexpr auto BUSY = 300ms;

// The simulator's generated devices are 02:00:00:00:00:01 on, answering in
// that order; the newest is on top.
std::vector<std::string> NewestFirst() {
    std::vector<std::string> macs;
    for (int device = DEVICES; device >= 1; --device) {
        macs.push_back(wxString::Format("02:00:00:00:%02X:%02X", device >> 8, device & 0xFF).ToStdString());
    }
    return macs;
}

std::vector<std::string> MacColumn(const wxListCtrl& list) {
    std::vector<std::string> macs;
    for (long row = 0; row < list.GetItemCount(); ++row) macs.push_back(list.GetItemText(row, 0).ToStdString());
    return macs;
}

// Blocks the GUI thread just after the window has handled the first notice
// of each answer, as a slow machine or a busy table would.
class BusyAfterFirstNotice {
public:
    explicit BusyAfterFirstNotice(MainFrame& frame) : m_frame(frame) {
        frame.Bind(EVT_TELEGRAMS, &BusyAfterFirstNotice::OnTelegram, this);
    }
    void Arm() { m_armed = true; }
    int Blocks() const { return m_blocks; }

private:
    void OnTelegram(TelegramEvent& event) {
        event.Skip();  // the window handles it as always
        if (!m_armed) return;
        m_armed = false;
        ++m_blocks;
        m_frame.CallAfter([] { std::this_thread::sleep_for(BUSY); });
    }
    MainFrame& m_frame;
    bool m_armed = false;
    int m_blocks = 0;
};

TEST(BusyWindow, EveryOneOfAThousandPacedRepliesBecomesARowInBothAnswers) {
    ASSERT_NE(geteuid(), 0u) << "run as an ordinary user: root may force a larger buffer";
    test::ResetSettings();

    DiscoveryThread::Options stock_buffer;
    stock_buffer.receive_buffer_bytes = STOCK_BUFFER_REQUEST;
    wxWeakRef<MainFrame> frame(new MainFrame("Plim/OS Discoverer", NetworkSender(), stock_buffer));
    // Armed before the start-up query's answers can be handled.
    BusyAfterFirstNotice busy(*frame);
    busy.Arm();
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(ID_NODE_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*frame));

    const auto all_rows = [&] { return list->GetItemCount() == DEVICES; };
    EXPECT_TRUE(WaitFor("every row", all_rows, 10s)) << list->GetItemCount() << " rows after the first answer";
    EXPECT_EQ(busy.Blocks(), 1) << "the window was busy while replies came";
    EXPECT_EQ(MacColumn(*list), NewestFirst());
    EXPECT_EQ(frame->ReceiveDrops(), DropCounts{});

    // Every device answers again: each reply is a known device's and the
    // rows are rebuilt, again while the window is busy.
    busy.Arm();
    ASSERT_TRUE(SendQuery().Sent());
    EXPECT_TRUE(WaitFor("busy.Blocks() == 2", [&] { return busy.Blocks() == 2; }, 10s));
    test::Settle(500ms);
    EXPECT_EQ(list->GetItemCount(), DEVICES);
    EXPECT_EQ(MacColumn(*list), NewestFirst());
    EXPECT_EQ(frame->ReceiveDrops(), DropCounts{});

    frame->Destroy();
    EXPECT_TRUE(WaitFor("the window to be gone", [&] { return !frame; }));
    test::ResetSettings();
}

}  // namespace
}  // namespace plim
