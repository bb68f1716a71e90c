// Two devices with one MAC, one on each of the computer's two segments, each
// with settings of its own, as the window meets them in the lab: the row is
// flagged and the status line says so; the setup window offers both by the
// card they answered on and sends nothing until one is chosen; then the set
// telegram, built from the chosen one's answer, goes through its card only,
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "tests/support/lab_helpers.h"
#include "tests/support/main_window.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/setup_driver.h"
#include "tests/support/temporary_file.h"
#include "tests/support/gui_test.h"

namespace plim::test {
namespace {

using enum SetupLine;
using namespace std::chrono_literals;

constexpr auto REPLY_WAIT = 15000ms;
// The row's image of two senders (ui/node_list_ctrl.cpp): the error sign.
constexpr int IMAGE_MAC_CONFLICT = 5;

// What the second twin must receive: its own answer with type 2 and the
// new host name.
const std::string EXPECTED_SET_TELEGRAM = std::string("02")  // type TELE_SET
                                         + "00000022"       // its tag
                                         + "6d6f766564" + std::string(22, '0')  // "moved", zero-filled
                                         + "02005e300001"   // the MAC they share
                                         + "c6130116"       // ip 198.19.1.22
                                         + "ffffff00"       // mask
                                         + "c6130101"       // gate 198.19.1.1
                                         + "c6130116";      // config_ip 198.19.1.22

std::size_t SetTelegrams(Devsim& devsim) {
    devsim.Process().WaitForLine([](const std::string&) { return false; }, 20ms);  // read what has come
    std::size_t count = 0;
    for (const std::string& line : devsim.Process().Lines()) {
        count += JsonField(line, "event") == "datagram" && JsonField(line, "type") == "2" ? 1 : 0;
    }
    return count;
}

int Image(const wxListCtrl& list, long row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    return list.GetItem(item) ? item.GetImage() : -2;
}

TEST(TwoSenders, AreFlaggedOfferedByCardAndOnlyTheChosenOneIsSentTo) {
    ResetSettings();
    const std::vector<std::string> lans = LabLans();
    ASSERT_GE(lans.size(), 2u);
    const TemporaryFile first_devices(
        "02:00:5E:30:00:01 198.18.1.21 255.255.255.0 198.18.1.1 198.18.1.21 twin-one 00000011\n");
    const TemporaryFile second_devices(
        "02:00:5E:30:00:01 198.19.1.22 255.255.255.0 198.19.1.1 198.19.1.22 twin-two 00000022\n");
    Devsim first(lans.at(0), {"--devices", first_devices.Path(), "--seconds", "120"});
    Devsim second(lans.at(1), {"--devices", second_devices.Path(), "--seconds", "120"});
    ASSERT_TRUE(first.Ready() && second.Ready());

    MainWindow window{DiscoveryThread::Options{}};
    ASSERT_TRUE(ShowAndWait(*window.frame));
    ASSERT_TRUE(window.WaitForRows(1, REPLY_WAIT)) << "one row for the MAC they share";
    const wxStatusBar* status = window.frame->GetStatusBar();
    EXPECT_TRUE(WaitFor("the row flagged", [&] { return Image(*window.list, 0) == IMAGE_MAC_CONFLICT; }, REPLY_WAIT))
        << Image(*window.list, 0);
    ClickAt(RowCenter(*window.list, 0));
    EXPECT_TRUE(WaitFor("the status line to tell of the other sender", [&] {
        const wxString said = status->GetStatusText(1);
        return said.find("Another device answers with MAC 02:00:5E:30:00:01 too, with other settings") != wxString::npos &&
               said.find("eth0") != wxString::npos && said.find("eth1") != wxString::npos;
    })) << status->GetStatusText(1);

    DoubleClickAt(RowCenter(*window.list, 0));
    SetupWindowDriver setup;
    ASSERT_TRUE(setup.Attach(FindSetupWindow(window.frame.get())));
    auto* choice = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("sender", setup.Frame()));
    ASSERT_NE(choice, nullptr) << "no choice of the senders";
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << "one chosen for the user";
    std::vector<wxString> offered;
    for (unsigned item = 0; item < choice->GetCount(); ++item) offered.push_back(choice->GetString(item));
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<wxString>{"eth0: 198.18.1.21 \"twin-one\"", "eth1: 198.19.1.22 \"twin-two\""}));

    // OK before a choice: said, nothing sent.
    MessageBoxAnswer::Shown refused;
    {
        MessageBoxAnswer answer({{WXK_RETURN, wxMOD_NONE}});
        ClickAt(Middle(*setup.Ok()));
        ASSERT_TRUE(WaitFor("the message, then the focus on the choice",
                            [&] { return answer.ShownBoxes().size() == 1 && wxWindow::FindFocus() == choice; }));
        refused = answer.ShownBoxes().front();
    }
    EXPECT_EQ(refused.message, "Two devices answer with MAC 02:00:5E:30:00:01, with other settings.");
    EXPECT_NE(refused.details.find("Nothing has been sent."), wxString::npos) << refused.details;
    Settle(500ms);
    EXPECT_EQ(SetTelegrams(first) + SetTelegrams(second), 0u);

    // The second twin chosen with the keys: its values in the lines.
    const int wanted = choice->FindString("eth1: 198.19.1.22 \"twin-two\"");
    ASSERT_NE(wanted, wxNOT_FOUND);
    for (int step = 0; step <= wanted; ++step) PressKey(WXK_DOWN);
    ASSERT_TRUE(WaitFor("the second twin chosen", [&] { return choice->GetSelection() == wanted; }))
        << choice->GetSelection();
    EXPECT_TRUE(WaitFor("its values shown", [&] {
        return setup.LineValue(IP_LINE) == "198.19.1.22" && setup.LineValue(HOST_LINE) == "twin-two";
    })) << setup.LineValue(IP_LINE) << " " << setup.LineValue(HOST_LINE);

    setup.ClickLine(HOST_LINE);
    setup.TypeIntoField("moved");
    MessageBoxAnswer::Shown question;
    setup.OkAndAnswer(AnswerYes(), &question);
    EXPECT_EQ(question.message, "Update 02:00:5E:30:00:01 (twin-two)?");
    EXPECT_EQ(question.details, wxString::FromUTF8("Host: \"twin-two\" \xE2\x86\x92 \"moved\""));

    ASSERT_TRUE(WaitFor("the set telegram heard", [&] { return SetTelegrams(second) == 1; }, REPLY_WAIT));
    const auto sent = second.WaitForDatagram("type", "2");
    ASSERT_TRUE(sent);
    EXPECT_EQ(JsonField(*sent, "hex"), EXPECTED_SET_TELEGRAM);
    Settle(500ms);
    EXPECT_EQ(SetTelegrams(first), 0u) << "the other segment heard a set telegram";
    EXPECT_EQ(SetTelegrams(second), 1u);
    // Grown by the choice for this device only: the next opens at its size.
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/PropertyFrame/h", -1), 200);
}

}  // namespace
}  // namespace plim::test
