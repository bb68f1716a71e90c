// The main window's status line and row flags in the lab, with the real
// receiver and transport: each problem it reports (the port held by another
// socket, no network card up, no answer, replies dropped), the flags of
// simulated devices, F5 searching again, and the report on a set telegram.
#include <unistd.h>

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
using plim::test::PrintTo;

constexpr auto STATUS_WAIT = 15000ms;

bool Has(const wxString& text, const wxString& part) { return text.find(part) != wxString::npos; }

// The program's main window with its real receiver, shown.
struct Window : MainWindow {
    explicit Window(const DiscoveryThread::Options& receiver = {})
        : MainWindow(receiver),
          status(frame->GetStatusBar()),
          bar(dynamic_cast<MessageBar*>(frame->FindWindow("message bar"))),
          shown(ShowAndWait(*frame)) {}

    // The search's problems and reports, in the bar above the list while it
    // is shown; the status line keeps the selected device's texts.
    wxString Message() const { return bar->IsShown() ? bar->Text() : wxString(); }
    wxString Selected() const { return status->GetStatusText(0); }
    wxString Summary() const { return status->GetStatusText(1); }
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
                                      "(README, \"Firewall\")"))
        << window.Message();
    EXPECT_TRUE(window.Summary().StartsWith("0 devices · last query ")) << window.Summary();
    EXPECT_FALSE(Has(window.Selected(), "firewall")) << "said once, in the bar";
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

TEST_F(StatusLineTest, RepliesDroppedByAFullReceiveBufferAreCountedUntilF5SearchesAgain) {
    // 2,000 replies at once into the smallest buffer the kernel gives; the
    // simulator answers only that first query.
    Devsim devsim(LabLans().at(0), {"--count", "2000", "--seconds", "60", "--queries", "1"});
    ASSERT_TRUE(devsim.Ready());
    DiscoveryThread::Options tiny;
    tiny.receive_buffer_bytes = 1;
    Window window(tiny);
    ASSERT_TRUE(window.shown);
    const wxString dropped = " replies were dropped (the receive buffer was full); F5 searches again";
    ASSERT_TRUE(window.WaitForMessage(dropped)) << window.Message() << " with " << window.list->GetItemCount() << " rows";
    ASSERT_TRUE(devsim.Process().WaitForLine([](const std::string& line) {
        return JsonField(line, "event") == "done";
    }, 20000ms));
    Settle(500ms);

    // Every reply is either a row or counted (and our own query may be
    // among the dropped).
    const wxString message = window.Message();
    unsigned long count = 0;
    ASSERT_TRUE(message.BeforeFirst(' ').ToULong(&count)) << message;
    const unsigned long rows = static_cast<unsigned long>(window.list->GetItemCount());
    EXPECT_GE(rows + count, 2000u) << message;
    EXPECT_LE(rows + count, 2001u) << message;
    EXPECT_LT(rows, 2000u);

    PressKey(WXK_F5);
    EXPECT_TRUE(WaitFor("!Has(window.Message(), \"dropped\")", [&] { return !Has(window.Message(), "dropped"); })) << window.Message();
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

// Drops counted after the last reply the window took still reach its status
// line. This process (receiver and window alike) is stopped, as a loaded
// machine holds a program; meanwhile a helper sends twenty queries, which
// fill the smallest receive buffer there is, then replies, which the full
// buffer drops. Once the process goes on, the receiver reads only queries:
// no reply is left to carry the news, the drop count alone changed.
TEST_F(StatusLineTest, DropsAfterTheLastReplyReachTheStatusLine) {
    DiscoveryThread::Options tiny;
    tiny.send_startup_query = false;
    tiny.receive_buffer_bytes = 1;  // the kernel's minimum
    Window window(tiny);
    ASSERT_TRUE(window.shown);
    ASSERT_TRUE(SendFrom(LabLans().at(0), "broadcast", DISCOVERY_PORT, ToHex(MarkedReply(0x0D000001))));
    ASSERT_TRUE(window.WaitForRows(1, STATUS_WAIT));
    EXPECT_FALSE(Has(window.Message(), "dropped")) << window.Message();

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
    EXPECT_TRUE(window.WaitForMessage(std::to_string(*dropped) +
                                      " replies were dropped (the receive buffer was full); F5 searches again"))
        << window.Message();
    EXPECT_EQ(window.list->GetItemCount(), 1);
}

struct SetCase {
    const char* name;
    const char* reply_delay_ms;
    const char* report;
};

class SetReportTest : public StatusLineTest, public testing::WithParamInterface<SetCase> {};

TEST_P(SetReportTest, AfterOkAndYesTheStatusLineSaysWhetherTheDeviceShowsTheNewValues) {
    const SetCase& c = GetParam();
    const TemporaryFile devices("02:00:5E:52:00:01 198.18.0.91 255.255.255.0 198.18.0.1 198.18.0.91 board\n");
    Devsim devsim(LabLans().at(0), {"--devices", devices.Path(), "--seconds", "60", "--reply-delay-ms",
                                    c.reply_delay_ms});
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
    EXPECT_TRUE(window.WaitForMessage(c.report)) << window.Message();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SetReportTest,
    testing::Values(SetCase{"AnsweringAtOnce", "0",
                            "Settings for 02:00:5E:52:00:01 confirmed: the device shows them"},
                    SetCase{"AnsweringAfterFourSeconds", "4000",
                            "Settings for 02:00:5E:52:00:01 not confirmed: the device may apply them only after "
                            "a restart"}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim::test
