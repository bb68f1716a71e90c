// The main window's status line and row flags in the lab, with the real
// receiver and transport: each problem it reports (the port held by another
// socket, no network card up, no answer), the search asking again while
// answers are lost, the flags of simulated devices, F5 searching again, and
// the device followed after a set telegram.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "discovery/platform_linux.h"
#include "discovery/transport.h"
#include "tests/support/lab_helpers.h"
#include "tests/support/main_window.h"
#include "tests/support/setup_driver.h"
#include "tests/support/temporary_file.h"
#include "tests/support/gui_test.h"
#include "tests/support/printers.h"
#include "ui/main_frame.h"
#include "ui/message_bar.h"

namespace plim::test {
namespace {

using namespace std::chrono_literals;
using plim::test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

constexpr auto STATUS_WAIT = 15000ms;

bool Has(const wxString& text, const wxString& part) { return text.find(part) != wxString::npos; }

// The program's main window with its real receiver, shown.
struct Window : MainWindow {
    explicit Window(const DiscoveryThread::Options& receiver = {})
        : MainWindow(receiver),
          status(frame->GetStatusBar()),
          bar(dynamic_cast<MessageBar*>(frame->FindWindow("message bar"))),
          shown(ShowAndWait(*frame)) {}

    // What the search says: its problems and reports in the bar above the
    // list while it is shown, its course in the status line.
    wxString Message() const {
        return (bar->IsShown() ? bar->Text() + " | " : wxString()) + Course() + " | " + Selected();
    }
    // The search's course, or what a command did.
    wxString Course() const { return status->GetStatusText(0); }
    // The bar alone.
    wxString InBar() const { return bar->IsShown() ? bar->Text() : wxString(); }
    wxString Selected() const { return status->GetStatusText(1); }
    wxString Summary() const { return status->GetStatusText(2); }
    testing::AssertionResult WaitForMessage(const wxString& part, std::chrono::milliseconds timeout = STATUS_WAIT) const {
        return WaitFor("the message to hold \"" + part.utf8_string() + "\"", [&] { return Has(Message(), part); }, timeout);
    }
    testing::AssertionResult WaitForSelected(const wxString& part) const {
        return WaitFor("the selected row's text to hold \"" + part.utf8_string() + "\"",
                       [&] { return Has(Selected(), part); }, STATUS_WAIT);
    }
    int Image(long row) const {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        return list->GetItem(item) ? item.GetImage() : -2;
    }
    long RowOf(const wxString& mac) const { return list->FindItem(-1, mac); }

    wxStatusBar* status = nullptr;
    MessageBar* bar = nullptr;
    bool shown = false;
};

std::size_t Queries(Devsim& devsim) {
    devsim.Process().WaitForLine([](const std::string&) { return false; }, 20ms);  // read what has come
    std::size_t count = 0;
    for (const std::string& line : devsim.Process().Lines()) {
        count += JsonField(line, "event") == "datagram" && JsonField(line, "type") == "0" ? 1 : 0;
    }
    return count;
}

class StatusLineTest : public testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
};

TEST_F(StatusLineTest, APortHeldByAnotherSocketNamesItsProgramUntilF5FindsThePortFree) {
    std::optional<UniqueFd> holder(BindUdpPort(DISCOVERY_PORT).fd);
    ASSERT_TRUE(holder->Valid());
    Window window;
    ASSERT_TRUE(window.shown);
    const wxString owner = OwnProgramName() + " (process " + std::to_string(getpid()) + ");";
    EXPECT_TRUE(window.WaitForMessage("Not listening: UDP port 10999 is in use by another program, " + owner))
        << window.Message();
    EXPECT_TRUE(Has(window.Summary(), "no query sent")) << window.Summary();

    holder.reset();
    PressKey(WXK_F5);
    EXPECT_TRUE(WaitFor("Has(window.Summary(), \"last query\")", [&] { return Has(window.Summary(), "last query"); }, STATUS_WAIT)) << window.Summary();
    EXPECT_FALSE(Has(window.Message(), "Not listening")) << window.Message();
}

TEST_F(StatusLineTest, WithNoCardUpTheQueryCouldNotBeSent) {
    const std::string card = "eth0";
    ASSERT_EQ(std::system(("ip link set " + card + " down").c_str()), 0);
    {
        Window window;
        ASSERT_TRUE(window.shown);
        EXPECT_TRUE(window.WaitForMessage("Query not sent: no network card is up")) << window.Message();
        EXPECT_FALSE(Has(window.Message(), "firewall"));
    }
    // Up again, with the default route that going down removed.
    EXPECT_EQ(std::system(("ip link set " + card + " up && ip route replace default via " +
                           LabVariable("PLIM_LAB_LAN1_ADDR")).c_str()),
              0);
}

TEST_F(StatusLineTest, NoAnswerWithinThreeSecondsPointsAtTheFirewall) {
    Window window;
    ASSERT_TRUE(window.shown);
    EXPECT_TRUE(window.WaitForMessage("No answer within 3 s: a firewall may drop incoming UDP port 10999 "
                                      "(see the manual, \"Firewall\")"))
        << window.Message();
    EXPECT_TRUE(window.Summary().StartsWith("0 devices · last query ")) << window.Summary();
    EXPECT_FALSE(Has(window.Course(), "firewall")) << "said once, in the bar";
}

TEST_F(StatusLineTest, FlaggedDevicesShowAnIconAndTheSelectedRowExplainsIt) {
    const TemporaryFile devices(
        "02:00:5E:50:00:01 198.18.0.50 255.255.255.0 198.18.0.1 198.18.0.50 twin-a\n"
        "02:00:5E:50:00:02 198.18.0.50 255.255.255.0 198.18.0.1 198.18.0.50 twin-b\n"
        "02:00:5E:50:00:03 10.20.0.5 255.255.255.0 10.20.0.1 10.20.0.5 elsewhere\n"
        "02:00:5E:50:00:04 198.18.0.60 255.255.255.0 198.18.0.1 198.18.0.61 pending\n"
        "02:00:5E:50:00:05 198.18.0.70 255.255.255.0 198.18.0.1 198.18.0.70 plain\n");
    Devsim devsim(LabLans().at(0), {"--devices", devices.Path(), "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    Window window;
    ASSERT_TRUE(window.shown);
    ASSERT_TRUE(window.WaitForRows(5, STATUS_WAIT));
    EXPECT_TRUE(WaitFor("window.Summary().StartsWith(\"5 devices · last query \")", [&] { return window.Summary().StartsWith("5 devices · last query "); })) << window.Summary();

    struct Expected {
        const char* mac;
        int image;  // 0 none, 1 duplicate IP, 2 outside the subnets, 3 configured IP not in use
        const char* explained;
    };
    const Expected rows[] = {
        {"02:00:5E:50:00:01", 1, "IP 198.18.0.50 is used by another device too"},
        {"02:00:5E:50:00:02", 1, "IP 198.18.0.50 is used by another device too"},
        {"02:00:5E:50:00:03", 2, "IP 10.20.0.5 is in no subnet of this computer's cards: reachable only by broadcast"},
        {"02:00:5E:50:00:04", 3, "Configured IP 198.18.0.61 takes effect after a restart"},
        {"02:00:5E:50:00:05", 0, "Answered on eth0"},
    };
    // In the default 350 pixels beside the count, each is cut: the line's
    // tooltip shows it whole.
    ASSERT_EQ(window.frame->GetClientSize().GetWidth(), 350) << "the default placement";
    for (const Expected& expected : rows) {
        SCOPED_TRACE(expected.mac);
        const long row = window.RowOf(expected.mac);
        ASSERT_GE(row, 0);
        EXPECT_EQ(window.Image(row), expected.image);
        ClickAt(RowCenter(*window.list, row));
        ASSERT_TRUE(WaitFor("row " + std::to_string(row) + " selected", [&] { return window.list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }));
        EXPECT_TRUE(window.WaitForSelected(expected.explained)) << window.Selected();
        EXPECT_TRUE(Has(window.Selected(), "Answered on eth0")) << "the card it answered on";
        EXPECT_TRUE(WaitFor("the status line's tooltip to hold the selected row's text",
                            [&] { return Has(window.status->GetToolTipText(), window.Selected()); }))
            << window.status->GetToolTipText();
    }
    // Wide enough, nothing is cut and there is no tooltip.
    window.frame->SetClientSize(900, 300);
    EXPECT_TRUE(WaitFor("no tooltip", [&] { return window.status->GetToolTipText().empty(); })) << window.status->GetToolTipText();
}

// A device that stops answering keeps its row, marked, counted apart and
// explained; when it answers again nothing of that is left. Nothing said of
// the rows outlives them: a setup window empties them, and "All ... answered"
// goes with them.
TEST_F(StatusLineTest, ADeviceThatDidNotAnswerIsMarkedUntilItAnswersAndNoWordOutlivesItsCause) {
    const TemporaryFile staying("02:00:5E:52:00:01 198.18.0.91 255.255.255.0 198.18.0.1 198.18.0.91 stays-1\n"
                                "02:00:5E:52:00:02 198.18.0.92 255.255.255.0 198.18.0.1 198.18.0.92 stays-2\n");
    const TemporaryFile leaving("02:00:5E:52:00:09 198.18.0.99 255.255.255.0 198.18.0.1 198.18.0.99 leaves\n");
    Devsim stays(LabLans().at(0), {"--devices", staying.Path(), "--seconds", "60"});
    ASSERT_TRUE(stays.Ready());
    Window window;
    ASSERT_TRUE(window.shown);
    {
        Devsim leaves(LabLans().at(1), {"--devices", leaving.Path(), "--seconds", "60"});
        ASSERT_TRUE(leaves.Ready());
        PressKey(WXK_F5);
        ASSERT_TRUE(window.WaitForRows(3, STATUS_WAIT));
        EXPECT_TRUE(window.WaitForMessage("All 3 devices answered")) << window.Message();
    }  // unplugged
    PressKey(WXK_F5);
    EXPECT_TRUE(window.WaitForMessage("1 device listed earlier did not answer this time")) << window.Message();
    ASSERT_EQ(window.list->GetItemCount(), 3) << "its row stays";
    EXPECT_TRUE(window.Summary().StartsWith("3 devices · 1 not answering · last query ")) << window.Summary();
    EXPECT_TRUE(Has(window.Course(), "All 2 devices answered")) << window.Course();
    const long gone = window.RowOf("02:00:5E:52:00:09");
    ASSERT_GE(gone, 0);
    EXPECT_EQ(window.Image(gone), 4) << "the not-answering icon";
    ClickAt(RowCenter(*window.list, gone));
    EXPECT_TRUE(window.WaitForSelected("Did not answer the search at ")) << window.Selected();
    EXPECT_TRUE(Has(window.Selected(), "; last answer ")) << window.Selected();
    // Show them: only its row.
    wxButton* show = window.bar->ActionButton(StatusMessage::Action::SHOW_NOT_ANSWERING);
    ASSERT_TRUE(show != nullptr && show->IsShown());
    ClickAt(show->GetScreenRect().GetPosition() + show->GetSize() / 2);
    EXPECT_TRUE(window.WaitForRows(1, STATUS_WAIT));
    EXPECT_EQ(window.list->GetItemText(0, 0), "02:00:5E:52:00:09");
    PressKey(WXK_ESCAPE);
    EXPECT_TRUE(window.WaitForRows(3, STATUS_WAIT)) << "Escape shows every row again";

    // It is back (restarted): every word of it goes.
    Devsim back(LabLans().at(1), {"--devices", leaving.Path(), "--seconds", "60"});
    ASSERT_TRUE(back.Ready());
    PressKey(WXK_F5);
    EXPECT_TRUE(window.WaitForMessage("All 3 devices answered")) << window.Message();
    EXPECT_FALSE(Has(window.Message(), "did not answer")) << window.Message();
    EXPECT_FALSE(Has(window.Summary(), "not answering")) << window.Summary();
    EXPECT_NE(window.Image(window.RowOf("02:00:5E:52:00:09")), 4);

    // A setup window empties the rows: what was said of them goes too.
    window.list->SetFocus();
    DoubleClickAt(RowCenter(*window.list, 0));
    SetupWindowDriver setup;
    ASSERT_TRUE(setup.Attach(FindSetupWindow(window.frame)));
    EXPECT_TRUE(WaitFor("the rows emptied", [&] { return window.list->GetItemCount() == 0; }));
    EXPECT_FALSE(Has(window.Message(), "answered")) << window.Message();
    EXPECT_TRUE(window.Summary().StartsWith("0 devices")) << window.Summary();
    ClickAt(Middle(*setup.Cancel()));
    EXPECT_TRUE(setup.WaitClosed());
}

TEST_F(StatusLineTest, F5EmptiesTheRowsAndSendsExactlyOneQueryThatRefillsThem) {
    const TemporaryFile devices("02:00:5E:51:00:01 198.18.0.81 255.255.255.0 198.18.0.1 198.18.0.81 one\n"
                                "02:00:5E:51:00:02 198.18.0.82 255.255.255.0 198.18.0.1 198.18.0.82 two\n");
    // Answers a second late, so that the emptied table can be seen.
    Devsim devsim(LabLans().at(0), {"--devices", devices.Path(), "--seconds", "60", "--reply-delay-ms", "1000"});
    ASSERT_TRUE(devsim.Ready());
    Window window;
    ASSERT_TRUE(window.shown);
    ASSERT_TRUE(window.WaitForRows(2, STATUS_WAIT));
    EXPECT_EQ(Queries(devsim), 1u) << "the start-up query";

    PressKey(WXK_F5);
    EXPECT_TRUE(window.WaitForRows(0, STATUS_WAIT));
    EXPECT_TRUE(window.WaitForRows(2, STATUS_WAIT));
    EXPECT_TRUE(WaitFor("window.Summary().StartsWith(\"2 devices\")", [&] { return window.Summary().StartsWith("2 devices"); })) << window.Summary();
    Settle(1500ms);
    EXPECT_EQ(Queries(devsim), 2u) << "F5 sends one query";

    // Also while a label is being edited: the editor goes with its row.
    window.list->EditLabel(0);
    ASSERT_TRUE(WaitFor("the label editor to open", [&] { return window.list->GetEditControl() != nullptr; }));
    PressKey(WXK_F5);
    EXPECT_TRUE(WaitFor("the label editor to close", [&] { return window.list->GetEditControl() == nullptr; }));
    EXPECT_TRUE(window.WaitForRows(2, STATUS_WAIT));
    EXPECT_EQ(window.list->GetItemText(0, 0).Left(12), "02:00:5E:51:") << "the labels are the MACs again";
    Settle(1500ms);
    EXPECT_EQ(Queries(devsim), 3u);
}

std::optional<std::uint64_t> SocketDrops(std::uint16_t port);

// The receive buffer an ordinary user's program gets: 212,992 bytes asked
// for, without forcing.
DiscoveryThread::Options StockBuffer(bool startup_query = true) {
    DiscoveryThread::Options stock;
    stock.send_startup_query = startup_query;
    stock.receive_buffer_bytes = 212992;
    return stock;
}

// Holds this process (receiver and window alike), as a loaded machine holds
// a program, for `seconds`.
void HoldThisProcess(const char* seconds) {
    const std::string held = "kill -STOP $0 && until grep -q '^State:.*stopped' /proc/$0/status; do :; done; "
                             "sleep " + std::string(seconds) + "; kill -CONT $0";
    LabProcess holder("", {"sh", "-c", held, std::to_string(getpid())});
    ASSERT_EQ(holder.WaitForExit(), 0);
}

// A burst that does not fit the buffer while the window is held: the search
// asks again, without emptying the rows, until one query's answers all came.
TEST_F(StatusLineTest, AnswersLostWhileTheWindowIsHeldAreAskedForAgainUntilAllCame) {
    // 3,000 answers at 100 Mbit/s, a second after each query: time enough
    // to hold the window before they come.
    Devsim devsim(LabLans().at(0), {"--count", "3000", "--seconds", "60", "--rate-mbit", "100", "--reply-delay-ms",
                                    "1000"});
    ASSERT_TRUE(devsim.Ready());
    Window window(StockBuffer(false));
    ASSERT_TRUE(window.shown);
    PressKey(WXK_F5);
    ASSERT_TRUE(WaitFor("the devices to see the first query", [&] { return Queries(devsim) == 1; }, STATUS_WAIT));
    HoldThisProcess("2");
    const auto dropped = SocketDrops(DISCOVERY_PORT);
    ASSERT_TRUE(dropped);
    ASSERT_GT(*dropped, 0u) << "the premise: the held window's buffer overflowed";

    ASSERT_TRUE(window.WaitForRows(3000, 30000ms));
    // A query goes out only after a quiet time: what the devices saw by the
    // last row is every query sent until then.
    const std::size_t completing = Queries(devsim);
    EXPECT_TRUE(window.WaitForMessage("All 3000 devices answered", 30000ms))
        << window.Message() << " with " << window.list->GetItemCount() << " rows after " << Queries(devsim)
        << " queries";
    EXPECT_EQ(window.list->GetItemCount(), 3000);
    const std::size_t queries = Queries(devsim);
    EXPECT_EQ(queries, completing) << "no query after the one that completed the list";
    EXPECT_GE(queries, 2u);
    EXPECT_LE(queries, 5u);
    Settle(1500ms);
    EXPECT_EQ(Queries(devsim), queries) << "complete: no more queries";
    std::printf("held window: %llu replies dropped by the system, all 3000 rows after %zu queries\n",
                static_cast<unsigned long long>(*dropped), queries);
}

// The program sharing its one core with other work (a spinning loop, as a
// compile keeps a core busy), with an ordinary user's buffer: answers are
// lost, the search asks again while it must, and not once after the query
// that completed the list.
TEST_F(StatusLineTest, OnABusyCoreTheListIsProvenCompleteWithNoQueryAfterIt) {
    Devsim devsim(LabLans().at(0), {"--count", "3000", "--seconds", "60", "--rate-mbit", "100"});
    ASSERT_TRUE(devsim.Ready());
    const int core = sched_getcpu();
    ASSERT_GE(core, 0);
    cpu_set_t one{};
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    cpu_set_t before{};
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the receiver thread, made now, inherits it
    LabProcess spinning("", {"taskset", "-c", std::to_string(core), "sh", "-c", "while :; do :; done"});
    ASSERT_TRUE(spinning.Started());
    {
        Window window(StockBuffer());
        ASSERT_TRUE(window.shown);
        ASSERT_TRUE(window.WaitForRows(3000, 30000ms));
        const std::size_t completing = Queries(devsim);
        EXPECT_TRUE(window.WaitForMessage("All 3000 devices answered", 30000ms))
            << window.Message() << " after " << Queries(devsim) << " queries";
        Settle(1500ms);
        const std::size_t queries = Queries(devsim);
        EXPECT_EQ(queries, completing) << "no query after the one that completed the list";
        EXPECT_LE(queries, 5u);
        const auto dropped = SocketDrops(DISCOVERY_PORT);
        std::printf("busy core: %s replies dropped by the system, all 3000 rows, %zu queries\n",
                    dropped ? std::to_string(*dropped).c_str() : "?", queries);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

// The technician starts the program, then plugs in the board's cable: the
// bar says what is missing, and the rows come by themselves, no key pressed.
TEST_F(StatusLineTest, ACablePluggedInAfterTheStartListsTheDevicesWithoutAKey) {
    const std::string sw = SwitchNamespace();
    ASSERT_FALSE(sw.empty());
    struct PluggedInAgain {
        std::string sw;
        ~PluggedInAgain() { Ip({"-n", sw, "link", "set", "pc0", "up"}); }
    } restore{sw};
    ASSERT_TRUE(Ip({"-n", sw, "link", "set", "pc0", "down"}));
    Devsim devsim(LabLans().at(0), {"--count", "3", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    Window window;
    ASSERT_TRUE(window.shown);
    EXPECT_TRUE(window.WaitForMessage("eth0: no cable connected")) << window.Message();
    Settle(1000ms);
    EXPECT_EQ(window.list->GetItemCount(), 0);

    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(Ip({"-n", sw, "link", "set", "pc0", "up"}));
    EXPECT_TRUE(window.WaitForRows(3, 2000ms)) << window.Message();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - plugged);
    EXPECT_FALSE(Has(window.Message(), "no cable")) << window.Message();
    EXPECT_FALSE(Has(window.Message(), "not sent")) << window.Message();
    std::printf("cable plugged in: 3 rows after %lld ms, no key pressed\n", static_cast<long long>(took.count()));
}

// Nothing lost: the devices see the one query of the search, and the status
// line (not the bar above the list) says every device answered. The answers fit the stock buffer even if
// the window read none of them until the burst ended.
TEST_F(StatusLineTest, ASearchWithoutALossSendsExactlyOneQuery) {
    Devsim devsim(LabLans().at(0), {"--count", "300", "--seconds", "60", "--rate-mbit", "100"});
    ASSERT_TRUE(devsim.Ready());
    Window window(StockBuffer());
    ASSERT_TRUE(window.shown);
    EXPECT_TRUE(window.WaitForRows(300, STATUS_WAIT));
    EXPECT_TRUE(window.WaitForMessage("All 300 devices answered")) << window.Message();
    Settle(2000ms);
    EXPECT_EQ(Queries(devsim), 1u);
    EXPECT_FALSE(Has(window.Message(), "asking again")) << window.Message();
    // Said in the status line: a bar appearing above the list would move
    // the rows under the pointer just as the user goes for one.
    EXPECT_TRUE(Has(window.Course(), "All 300 devices answered")) << window.Course();
    EXPECT_EQ(window.InBar(), "");
}

// The drops the system counted for the UDP socket bound to `port`: the
// last column of its line in /proc/net/udp.
std::optional<std::uint64_t> SocketDrops(std::uint16_t port) {
    char local_port[8];
    std::snprintf(local_port, sizeof local_port, ":%04X", static_cast<unsigned>(port));
    std::ifstream table("/proc/net/udp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.size() > 2 && fields[1].ends_with(local_port)) return std::stoull(fields.back());
    }
    return std::nullopt;
}

// Losses counted after the last reply the window took still reach the
// search, which takes its "all answered" back and asks again. This process
// is held; meanwhile a helper sends twenty queries, which fill the smallest
// receive buffer there is, then replies, which the full buffer drops. Once
// the process goes on, the receiver reads only queries: no reply is left to
// carry the news, the drop count alone changed.
TEST_F(StatusLineTest, LossesCountedAfterTheLastReplyMakeTheSearchAskAgain) {
    DiscoveryThread::Options tiny;
    tiny.receive_buffer_bytes = 1;  // the kernel's minimum
    Window window(tiny);
    ASSERT_TRUE(window.shown);
    ASSERT_TRUE(SendFrom(LabLans().at(0), "broadcast", DISCOVERY_PORT, ToHex(MarkedReply(0x0D000001))));
    ASSERT_TRUE(window.WaitForRows(1, STATUS_WAIT));
    ASSERT_TRUE(window.WaitForMessage("1 device answered")) << window.Message();

    const std::string send = BuildDir() + "/tests/discovery/plim-lab-send";
    const std::string held =
        "kill -STOP $0 && until grep -q '^State:.*stopped' /proc/$0/status; do :; done; "
        "for i in $(seq 20); do " + send + " 127.0.0.1 10999 " + ToHex(QueryTelegram()) + "; done; "
        "for i in $(seq 100); do " + send + " 127.0.0.1 10999 " + ToHex(MarkedReply(0x0D000002)) + "; done; "
        "kill -CONT $0";
    LabProcess holder("", {"sh", "-c", held, std::to_string(getpid())});
    ASSERT_EQ(holder.WaitForExit(), 0);

    const auto dropped = SocketDrops(DISCOVERY_PORT);
    ASSERT_TRUE(dropped);
    ASSERT_GE(*dropped, 100u) << "the premise: the buffer was full before the replies came";
    EXPECT_TRUE(window.WaitForMessage("Answers were lost: asking again (2 of 5)…")) << window.Message();
    EXPECT_FALSE(Has(window.Message(), "devices answered")) << window.Message();
    EXPECT_EQ(window.list->GetItemCount(), 1) << "asking again empties no row";
}

struct SetCase {
    const char* name;
    std::vector<std::string> devsim;  // how the device takes it
    const char* report;
};

class SetReportTest : public StatusLineTest, public testing::WithParamInterface<SetCase> {};

// After OK and Yes the window follows the device until it answers with the
// values sent.
TEST_P(SetReportTest, AfterOkAndYesTheStatusLineSaysWhenTheDeviceShowsTheNewValues) {
    const SetCase& c = GetParam();
    const TemporaryFile devices("02:00:5E:52:00:01 198.18.0.91 255.255.255.0 198.18.0.1 198.18.0.91 board\n");
    std::vector<std::string> arguments{"--devices", devices.Path(), "--seconds", "60"};
    arguments.insert(arguments.end(), c.devsim.begin(), c.devsim.end());
    Devsim devsim(LabLans().at(0), arguments);
    ASSERT_TRUE(devsim.Ready());
    Window window;
    ASSERT_TRUE(window.shown);
    ASSERT_TRUE(window.WaitForRows(1, STATUS_WAIT));

    DoubleClickAt(RowCenter(*window.list, 0));
    SetupWindowDriver setup;
    ASSERT_TRUE(setup.Attach(FindSetupWindow(window.frame.get())));
    setup.ClickLine(HOST_LINE);
    setup.TypeIntoField("renamed");
    setup.OkAndAnswer(AnswerYes());
    const auto restarted = [&] {
        devsim.Process().WaitForLine([](const std::string&) { return false; }, 20ms);  // read what has come
        const auto& lines = devsim.Process().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return JsonField(line, "event") == "restarted"; });
    };
    if (std::find(c.devsim.begin(), c.devsim.end(), "--restart-on-set") != c.devsim.end()) {
        EXPECT_TRUE(window.WaitForMessage("not shown yet", 10000ms)) << window.Message();
        ASSERT_TRUE(WaitFor("the device to restart", restarted, 20000ms));
        const auto back = std::chrono::steady_clock::now();
        EXPECT_TRUE(window.WaitForMessage(c.report)) << window.Message();
        std::printf("restarted device confirmed %lld ms after it came back with the new values\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - back)
                                               .count()));
    } else {
        EXPECT_TRUE(window.WaitForMessage(c.report)) << window.Message();
    }
    EXPECT_TRUE(window.WaitForRows(1, STATUS_WAIT));
    EXPECT_EQ(window.list->GetItemText(0, 4), "renamed") << "the row shows the device's latest answer";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SetReportTest,
    testing::Values(SetCase{"AnsweringAtOnce", {}, "Settings for 02:00:5E:52:00:01 confirmed: the device shows them"},
                    SetCase{"AnsweringAfterFourSeconds", {"--reply-delay-ms", "4000"},
                            "Settings for 02:00:5E:52:00:01 confirmed after 4 s: the device answers with them"},
                    SetCase{"ApplyingItAfterARestart", {"--restart-on-set", "5", "--restart-after-ms", "500"},
                            "s: the device answers with them"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plim::test
