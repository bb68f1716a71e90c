// The whole road of one setting in the lab: the main window with its real
// receiver and transport, a simulated device in another namespace, the setup
// window driven with the mouse and keyboard.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "tests/support/lab_helpers.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/setup_driver.h"
#include "tests/support/temporary_file.h"
#include "tests/support/gui_test.h"
#include "ui/main_frame.h"

namespace plim::test {
namespace {

using enum SetupLine;
using namespace std::chrono_literals;

constexpr auto REPLY_WAIT = 15000ms;

// The simulator's device: used and configured IP alike at first.
constexpr const char* DEVICE =
    "02:00:00:00:00:01 198.18.0.11 255.255.255.0 198.18.0.1 198.18.0.11 board1 0000002a\n";

// What the device must receive after the edits below: the stored reply with
// type 2 and the new configured IP, mask, gateway and host name.
const std::string EXPECTED_SET_TELEGRAM = std::string("02")    // type TELE_SET
                                         + "0000002a"         // tag, as reported
                                         + "72656e616d65642d626f617264" + "000000"  // "renamed-board", zero-filled
                                         + "020000000001"     // mac
                                         + "c612000b"         // ip 198.18.0.11, unchanged
                                         + "ffff0000"         // mask 255.255.0.0
                                         + "c61200fe"         // gate 198.18.0.254
                                         + "c612004d";        // config_ip 198.18.0.77

std::vector<wxString> Row(const wxListCtrl& list, long row) {
    std::vector<wxString> texts;
    for (int column = 0; column < NODE_COLUMNS; ++column) texts.push_back(list.GetItemText(row, column));
    return texts;
}

// The datagram lines the simulator has printed of `type`, in arrival order
// with their index among all lines.
std::vector<std::pair<std::size_t, std::string>> Datagrams(LabProcess& process, const std::string& type) {
    process.WaitForLine([](const std::string&) { return false; }, 20ms);  // read what has come
    std::vector<std::pair<std::size_t, std::string>> found;
    const auto& lines = process.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (JsonField(lines[i], "event") == "datagram" && JsonField(lines[i], "type") == type) {
            found.emplace_back(i, lines[i]);
        }
    }
    return found;
}

std::string Heard(const LabProcess& process) {
    std::string text;
    for (const auto& line : process.Lines()) text += line + "\n";
    return text;
}

TEST(SetupEndToEnd, ChangesTheSimulatedDeviceAndTheRowShowsTheNewValues) {
    ResetSettings();
    const TemporaryFile devices(DEVICE);
    Devsim devsim(LabLans().at(0), {"--devices", devices.Path(), "--seconds", "120"});
    ASSERT_TRUE(devsim.Ready());

    wxWeakRef<MainFrame> main(new MainFrame("Plim/OS Discoverer"));
    ASSERT_TRUE(ShowAndWait(*main.get()));
    auto* list = dynamic_cast<wxListCtrl*>(main->FindWindow(ID_NODE_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor("1 rows", [&] { return list->GetItemCount() == 1; }, REPLY_WAIT)) << "no answer to the start-up query";
    EXPECT_EQ(Row(*list, 0), (std::vector<wxString>{"02:00:00:00:00:01", "198.18.0.11", "255.255.255.0",
                                                     "198.18.0.1", "board1"}));

    // Activation opens the window and empties the table.
    DoubleClickAt(RowCenter(*list, 0));
    SetupWindowDriver setup;
    ASSERT_TRUE(setup.Attach(FindSetupWindow(main.get())));
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(setup.Frame()->GetTitle(), "board1");

    // A typo is refused at OK: the device hears nothing, the window stays
    // open on the wrong line.
    setup.ClickLine(IP_LINE);
    setup.TypeIntoField("198.18.0.777");
    const auto queries_heard = [&] { return Datagrams(devsim.Process(), "0").size(); };
    const std::size_t queries_before = queries_heard();
    MessageBoxAnswer::Shown problem;
    setup.OkAndDismissProblem(&problem);
    EXPECT_TRUE(problem.message.StartsWith("IP: \"198.18.0.777\"")) << problem.message;
    Settle(500ms);
    EXPECT_TRUE(Datagrams(devsim.Process(), "2").empty()) << "a set telegram went out";
    EXPECT_EQ(queries_heard(), queries_before) << "the simulator heard:\n" << Heard(devsim.Process());
    EXPECT_NE(setup.List()->GetItemState(IP_LINE, wxLIST_STATE_SELECTED), 0);

    setup.TypeIntoField("198.18.0.77");
    setup.ClickLine(MASK_LINE);
    setup.TypeIntoField("255.255.0.0");
    setup.ClickLine(GATE_LINE);
    setup.TypeIntoField("198.18.0.254");
    setup.ClickLine(HOST_LINE);
    setup.TypeIntoField("renamed-board");  // committed by OK itself
    setup.OkAndAnswer(AnswerYes());

    // The device hears the set telegram, then the query that follows it.
    ASSERT_TRUE(WaitFor("!Datagrams(devsim.Process(), \"2\").empty()", [&] { return !Datagrams(devsim.Process(), "2").empty(); }, REPLY_WAIT))
        << "the simulator heard:\n" << Heard(devsim.Process());
    const auto sets = Datagrams(devsim.Process(), "2");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(JsonField(sets[0].second, "length"), "43");
    EXPECT_EQ(JsonField(sets[0].second, "hex"), EXPECTED_SET_TELEGRAM);
    ASSERT_TRUE(WaitFor("Datagrams(devsim.Process(), \"0\").back().first > sets[0].first", [&] { return Datagrams(devsim.Process(), "0").back().first > sets[0].first; }, REPLY_WAIT))
        << "no query after the set telegram";

    // Its answer brings the row back with the new values; "IP" there is the
    // address the device uses, which a set telegram does not change.
    ASSERT_TRUE(WaitFor("one row named renamed-board", [&] { return list->GetItemCount() == 1 && list->GetItemText(0, 4) == "renamed-board"; },
                        REPLY_WAIT));
    EXPECT_EQ(Row(*list, 0), (std::vector<wxString>{"02:00:00:00:00:01", "198.18.0.11", "255.255.0.0",
                                                     "198.18.0.254", "renamed-board"}));

    // The next setup window shows the new configured address; its close
    // (Cancel) sends only a query, which refills the table again.
    const std::size_t queries_before_second = Datagrams(devsim.Process(), "0").size();
    DoubleClickAt(RowCenter(*list, 0));
    SetupWindowDriver again;
    ASSERT_TRUE(again.Attach(FindSetupWindow(main.get())));
    EXPECT_EQ(again.Frame()->GetTitle(), "renamed-board");
    EXPECT_EQ(again.LineValue(IP_LINE), "198.18.0.77");
    EXPECT_EQ(list->GetItemCount(), 0);
    ClickAt(Middle(*again.Cancel()));
    ASSERT_TRUE(again.WaitClosed());
    ASSERT_TRUE(WaitFor("1 rows", [&] { return list->GetItemCount() == 1; }, REPLY_WAIT)) << "the closing query refilled nothing";
    EXPECT_EQ(Datagrams(devsim.Process(), "0").size(), queries_before_second + 1);
    EXPECT_EQ(Datagrams(devsim.Process(), "2").size(), 1u);

    main->Destroy();
    EXPECT_TRUE(WaitFor("the main window to be gone", [&] { return !main; }));
}

}  // namespace
}  // namespace plim::test
