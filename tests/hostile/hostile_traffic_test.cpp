// The real main window in the lab, under a flood of hostile datagrams thrown
// by plim-flood from a device namespace: it must stay responsive, list exactly
// the devices whose replies were valid, show every host name whole on one line
// of its row, and send an unedited host name back byte for byte.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/gui_test.h"
#include "ui/main_frame.h"
#include "ui/text_bytes.h"

extern char** environ;

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;
using Clock = std::chrono::steady_clock;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// plim-flood, run in the first device namespace; ends by itself.
class Flood {
public:
    explicit Flood(std::vector<std::string> options)
        : m_expect("/tmp/plim-hostile-expect-" + std::to_string(getpid())) {
        std::vector<std::string> args = {"ip", "netns", "exec", Environment("PLIM_LAB_LAN1"),
                                         Environment("PLIM_BUILD_DIR") + "/tools/flood/plim-flood", "--expect",
                                         m_expect};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "ip", nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
    }
    ~Flood() {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_expect.c_str());
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    bool Started() const { return m_pid > 0; }
    // True once the tool has ended; its exit status is then in Status().
    bool Ended() {
        if (m_status) return true;
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
        return m_status.has_value();
    }
    int Status() const { return m_status && WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1; }

    // The devices a listener must show: MAC text -> their reply.
    std::map<std::string, TelegramBytes> Expected() const {
        std::map<std::string, TelegramBytes> devices;
        std::ifstream file(m_expect);
        std::string mac, hex;
        while (file >> mac >> hex) {
            TelegramBytes reply{};
            for (std::size_t i = 0; i < reply.size() && 2 * i + 1 < hex.size(); ++i) {
                reply[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
            }
            devices[mac] = reply;
        }
        return devices;
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_expect;
};

// The longest gap between two ticks of a 20 ms timer: how long the event
// loop was busy elsewhere at most.
class LoopProbe {
public:
    LoopProbe() {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = Clock::now();
            m_worst = std::max(m_worst, std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last));
            m_last = now;
            ++m_samples;
        });
        m_timer.Start(20);
    }

    std::chrono::milliseconds Worst() const { return m_worst; }
    int Samples() const { return m_samples; }

private:
    wxTimer m_timer;
    Clock::time_point m_last = Clock::now();
    std::chrono::milliseconds m_worst{0};
    int m_samples = 0;
};

std::string HostOf(const TelegramBytes& reply) { return DiscoveryTelegram(reply).Host(); }

class HostileTraffic : public testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override {
        if (m_frame) m_frame->Destroy();
        WaitFor("the window to be gone", [&] { return !m_frame; });
    }

    // The program's own main window, on the real port, broadcasting its
    // start-up query and its setup windows' telegrams (which also come back).
    void Open() {
        DeviceSender recording = NetworkSender();
        recording.query = [this, send = recording.query] { return m_sent.push_back(std::nullopt), send(); };
        recording.set = [this, send = recording.set](const TelegramBytes& telegram, unsigned interface_index) {
            return m_sent.push_back(telegram), send(telegram, interface_index);
        };
        auto* frame = new MainFrame("Plim/OS Discoverer", recording, DiscoveryThread::Options{});
        m_frame = frame;
        ASSERT_TRUE(test::ShowAndWait(*frame));
        // Room for every row of the smaller runs.
        frame->SetClientSize(900, 600);
        test::Settle();
        m_list = dynamic_cast<wxListCtrl*>(frame->FindWindow(ID_NODE_LIST));
        ASSERT_NE(m_list, nullptr);
    }

    // Runs plim-flood to its end while the event loop goes on.
    void Throw(Flood& flood, std::chrono::milliseconds timeout) {
        ASSERT_TRUE(flood.Started());
        ASSERT_TRUE(WaitFor("flood.Ended()", [&] { return flood.Ended(); }, timeout)) << "plim-flood did not end";
        ASSERT_EQ(flood.Status(), 0) << "plim-flood failed";
    }

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (long row = 0; row < m_list->GetItemCount(); ++row) {
            texts.push_back(TextToBytes(m_list->GetItemText(row, column)));
        }
        return texts;
    }

    // True when the rows are exactly the expected devices, one row each.
    bool ShowsExactly(const std::map<std::string, TelegramBytes>& expected) const {
        auto macs = Column(0);
        std::sort(macs.begin(), macs.end());
        std::vector<std::string> wanted;
        for (const auto& [mac, reply] : expected) wanted.push_back(mac);
        return macs == wanted;
    }

    long RowOf(const std::string& mac) const {
        const auto macs = Column(0);
        const auto found = std::find(macs.begin(), macs.end(), mac);
        return found == macs.end() ? -1 : static_cast<long>(found - macs.begin());
    }

    wxWeakRef<wxFrame> m_frame;
    wxListCtrl* m_list = nullptr;
    std::vector<std::optional<TelegramBytes>> m_sent;
};

TEST_F(HostileTraffic, FloodLeavesExactlyTheValidDevicesAndTheWindowResponsive) {
    Open();
    const auto start = Clock::now();
    Flood flood({"--datagrams", "200000", "--devices", "50", "--reply-every", "100", "--seed", "7"});
    std::optional<LoopProbe> probe;
    probe.emplace();
    Throw(flood, 120s);
    const auto expected = flood.Expected();
    ASSERT_EQ(expected.size(), 50u);
    EXPECT_TRUE(WaitFor("ShowsExactly(expected)", [&] { return ShowsExactly(expected); }, 10s))
        << m_list->GetItemCount() << " rows instead of the 50 valid devices";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::printf("flood: 200000 random datagrams with decoys and valid replies, handled in %lld ms; "
                "a 20 ms timer ticked %d times, the longest gap %lld ms\n",
                static_cast<long long>(took.count()), probe->Samples(), static_cast<long long>(probe->Worst().count()));
    // A hang, not a speed limit: the loop must keep running during the flood.
    EXPECT_GT(probe->Samples(), 10);
    EXPECT_LT(probe->Worst(), 10s);
    probe.reset();

    // Every cell holds its device's values, the host name whole.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        const std::string mac = TextToBytes(m_list->GetItemText(row, 0));
        const auto found = expected.find(mac);
        ASSERT_NE(found, expected.end()) << mac;
        const DiscoveryTelegram reply(found->second);
        EXPECT_EQ(TextToBytes(m_list->GetItemText(row, 1)), FormatIp(reply.Ip())) << mac;
        EXPECT_EQ(TextToBytes(m_list->GetItemText(row, 2)), FormatIp(reply.Mask())) << mac;
        EXPECT_EQ(TextToBytes(m_list->GetItemText(row, 3)), FormatIp(reply.Gate())) << mac;
        // One character a byte; control characters as their visible symbols.
        const wxString host = m_list->GetItemText(row, 4);
        EXPECT_EQ(host.length(), reply.Host().size()) << mac << ": host cell cut or padded";
        EXPECT_EQ(host, ShownInCell(BytesToText(reply.Host()))) << mac;
    }
}

TEST_F(HostileTraffic, EveryHostNameIsDrawnOnTheOneLineOfItsRow) {
    Open();
    Flood flood({"--datagrams", "0", "--devices", "10", "--final-rounds", "2"});
    Throw(flood, 30s);
    const auto expected = flood.Expected();
    ASSERT_TRUE(WaitFor("ShowsExactly(expected)", [&] { return ShowsExactly(expected); }, 10s));
    m_list->Refresh();
    m_list->Update();
    test::Settle();

    wxRect first;
    ASSERT_TRUE(m_list->GetItemRect(0, first));
    wxClientDC dc(m_list);
    dc.SetFont(m_list->GetFont());
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        wxRect rect;
        ASSERT_TRUE(m_list->GetItemRect(row, rect));
        EXPECT_EQ(rect.height, first.height) << "row " << row;
        const wxString host = m_list->GetItemText(row, 4);
        wxCoord width = 0, height = 0;
        dc.GetMultiLineTextExtent(host, &width, &height);
        const std::string mac = TextToBytes(m_list->GetItemText(row, 0));
        EXPECT_LE(height, rect.height) << mac << ": the host name takes more than its row";
        if (!host.empty()) {
            EXPECT_GT(width, 0) << mac << ": a host name drawn as nothing";
        }
        EXPECT_GE(m_list->GetColumnWidth(4), width) << mac << ": the host column is narrower than its text";
    }
}

TEST_F(HostileTraffic, UneditedHostNamesGoBackByteForByteAndOwnEchoesAddNothing) {
    Open();
    // Devices 1, 2, 3, 4, 8 and 9 have the odd names (see plim-flood).
    for (const int device : {1, 2, 3, 4, 8, 9}) {
        // One reply each: a second copy would rebuild the rows in another order.
        Flood flood({"--datagrams", "0", "--devices", "10", "--final-rounds", "1"});
        Throw(flood, 30s);
        const auto expected = flood.Expected();
        ASSERT_TRUE(WaitFor("ShowsExactly(expected)", [&] { return ShowsExactly(expected); }, 10s))
            << m_list->GetItemCount() << " rows; the program's own telegrams came back as devices?";
        test::Settle();
        auto it = expected.begin();
        std::advance(it, device);
        const std::string mac = it->first;
        const long row = RowOf(mac);
        ASSERT_GE(row, 0);

        m_sent.clear();
        // As a person would scroll to it.
        m_list->EnsureVisible(row);
        test::Settle();
        test::ClickAt(test::RowCenter(*m_list, row));
        ASSERT_TRUE(WaitFor("row " + std::to_string(row) + " selected", [&] { return m_list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }));
        test::DoubleClickAt(test::RowCenter(*m_list, row));
        wxWindow* setup = nullptr;
        ASSERT_TRUE(WaitFor("the setup window", [&] {
            for (wxWindow* window : wxTopLevelWindows) {
                if (window->GetParent() == m_frame.get() && !window->IsBeingDeleted() && window->IsShownOnScreen() &&
                    window->FindWindow(wxID_OK) != nullptr) {
                    setup = window;
                }
            }
            return setup != nullptr;
        })) << "no setup window for " << mac;
        wxWeakRef<wxWindow> open(setup);
        wxWindow* ok = setup->FindWindow(wxID_OK);
        // As a person would, wait until the window is in front with OK focused.
        ASSERT_TRUE(WaitFor("the setup window active with the focus on OK", [&] {
            auto* frame = dynamic_cast<wxTopLevelWindow*>(open.get());
            return frame != nullptr && frame->IsActive() && wxWindow::FindFocus() == ok;
        })) << "the setup window for " << mac << " did not get the focus";
        test::Settle();
        {
            // Yes whether the host name goes back as it is or cut to 15 bytes.
            test::MessageBoxAnswer answer(test::AnswerYesWhateverTheDefault());
            test::ClickAt(ok->ClientToScreen(wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2)));
            ASSERT_TRUE(WaitFor("the setup window to close", [&] { return !open; }, 15s)) << "the setup window for " << mac << " stayed open";
            EXPECT_TRUE(answer.AllAnswered());
        }
        ASSERT_EQ(m_sent.size(), 2u);
        ASSERT_TRUE(m_sent[0].has_value());
        const DiscoveryTelegram set(*m_sent[0]);
        EXPECT_EQ(set.Type(), TELE_SET);
        ASSERT_EQ(FormatMac(set.Mac()), mac) << "the setup window opened for another device";
        EXPECT_EQ(set.Host(), HostOf(it->second).substr(0, HOST_SIZE - 1)) << mac;
        EXPECT_EQ(set.Bytes()[HOST_OFFSET + HOST_SIZE - 1], 0);
        // The set telegram and the query come back to the program's own port;
        // nothing answers them, so the rows stay empty.
        test::Settle(300ms);
        EXPECT_EQ(m_list->GetItemCount(), 0) << "an echo of the program's own telegrams became a row";
    }
}

}  // namespace
}  // namespace plim
