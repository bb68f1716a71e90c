// Several rows of the main window selected as a person selects them, in a
// real X server with a window manager: Shift and Ctrl with clicks and keys,
// Ctrl+A, the status line's count; the selection staying with its devices
// while replies move and rebuild the rows; Ctrl+C of every selected row;
// Enter and Space opening one device of several; and the double-click whose
// row moved between its two clicks opening the device of its first click.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "model/node_info.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using test::CloseSetupWindows;
using test::SetupWindowTitles;
using test::WaitFor;

TelegramBytes Reply(unsigned id, const std::string& host, std::uint8_t answer = 0) {
    return test::ReplyBytes({.host = host,
                             .mac = {0x02, 0x00, 0x5E, 0x40, 0x00, static_cast<std::uint8_t>(id)},
                             .ip = {198, 18, 0, static_cast<std::uint8_t>(10 + id)},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {198, 18, answer, static_cast<std::uint8_t>(10 + id)}});
}

wxString HostOf(unsigned id) { return wxString::Format("dev-%u", id); }

struct Window : test::MainWindow {
    Window() { frame->SetClientSize(760, 320); }

    // Devices 1 to `count`, the newest on top: row 0 is device `count`.
    testing::AssertionResult Fill(unsigned count) const {
        std::vector<TelegramBytes> replies;
        for (unsigned id = 1; id <= count; ++id) replies.push_back(Reply(id, HostOf(id).ToStdString()));
        Deliver(replies);
        return WaitForRows(static_cast<int>(count));
    }
    std::set<long> SelectedRows() const {
        std::set<long> rows;
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            rows.insert(row);
        }
        return rows;
    }
    std::set<wxString> SelectedHosts() const {
        std::set<wxString> hosts;
        for (const long row : SelectedRows()) hosts.insert(list->GetItemText(row, 4));
        return hosts;
    }
    long RowOfHost(const wxString& host) const {
        for (long row = 0; row < list->GetItemCount(); ++row) {
            if (list->GetItemText(row, 4) == host) return row;
        }
        return -1;
    }
    wxString DeviceField() const { return frame->GetStatusBar()->GetStatusText(1); }
    void Click(long row, int modifiers = wxMOD_NONE) const {
        wxUIActionSimulator simulator;
        test::MoveMouseTo(test::RowCenter(*list, row));
        if (modifiers & wxMOD_SHIFT) simulator.KeyDown(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL) simulator.KeyDown(WXK_CONTROL);
        simulator.MouseClick();
        if (modifiers & wxMOD_CONTROL) simulator.KeyUp(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT) simulator.KeyUp(WXK_SHIFT);
        // A click apart from the next, not half of a double-click.
        test::Settle(500ms);
    }
};

class SelectionTest : public testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

// A gesture on six rows (devices 6 to 1 from the top) and the rows it
// leaves selected.
struct Step {
    enum class Kind { CLICK, KEY } kind;
    long row_or_key;
    int modifiers = wxMOD_NONE;
};
Step Click(long row, int modifiers = wxMOD_NONE) { return {Step::Kind::CLICK, row, modifiers}; }
Step Key(int key, int modifiers = wxMOD_NONE) { return {Step::Kind::KEY, key, modifiers}; }

struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    std::set<long> selected;
};

class Gestures : public SelectionTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, SelectTheRowsAPersonMeantAndTheStatusLineCountsThem) {
    const GestureCase& c = GetParam();
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.list->SetFocus();
    ASSERT_TRUE(window.Fill(6));
    for (const Step& step : c.steps) {
        if (step.kind == Step::Kind::CLICK) {
            window.Click(step.row_or_key, step.modifiers);
        } else {
            test::PressKey(static_cast<int>(step.row_or_key), step.modifiers);
        }
    }
    EXPECT_TRUE(WaitFor("the rows selected", [&] { return window.SelectedRows() == c.selected; }))
        << testing::PrintToString(window.SelectedRows());
    if (c.selected.size() > 1) {
        const wxString count = wxString::Format("%zu devices selected", c.selected.size());
        EXPECT_TRUE(WaitFor("the status line's count", [&] { return window.DeviceField() == count; }))
            << window.DeviceField();
    } else {
        EXPECT_TRUE(WaitFor("the device's own texts", [&] { return window.DeviceField().find("Answered on") != wxString::npos; }))
            << window.DeviceField();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selection, Gestures,
    testing::Values(
        GestureCase{"OneClickOneRow", {Click(2)}, {2}},
        GestureCase{"ShiftClickTheRangeFromTheRowClicked", {Click(1), Click(4, wxMOD_SHIFT)}, {1, 2, 3, 4}},
        GestureCase{"ShiftClickUpwards", {Click(4), Click(2, wxMOD_SHIFT)}, {2, 3, 4}},
        GestureCase{"CtrlClickAddsAndRemovesOne",
                    {Click(1), Click(3, wxMOD_CONTROL), Click(5, wxMOD_CONTROL), Click(3, wxMOD_CONTROL)},
                    {1, 5}},
        GestureCase{"ShiftClickAfterCtrlClickRangesFromTheRowCtrlClicked",
                    {Click(0), Click(3, wxMOD_CONTROL), Click(5, wxMOD_SHIFT)},
                    {3, 4, 5}},
        GestureCase{"ShiftDownGrowsShiftUpShrinks",
                    {Click(1), Key(WXK_DOWN, wxMOD_SHIFT), Key(WXK_DOWN, wxMOD_SHIFT), Key(WXK_UP, wxMOD_SHIFT)},
                    {1, 2}},
        GestureCase{"ShiftUpStopsAtTheTop", {Click(1), Key(WXK_UP, wxMOD_SHIFT), Key(WXK_UP, wxMOD_SHIFT)}, {0, 1}},
        GestureCase{"ShiftEndToTheLastRow", {Click(3), Key(WXK_END, wxMOD_SHIFT)}, {3, 4, 5}},
        GestureCase{"ShiftHomeToTheTop", {Click(2), Key(WXK_HOME, wxMOD_SHIFT)}, {0, 1, 2}},
        GestureCase{"ADownWithoutShiftStartsAgain", {Click(1), Key(WXK_DOWN, wxMOD_SHIFT), Key(WXK_DOWN)}, {3}},
        GestureCase{"ShiftDownAsTheFirstKeyRangesFromTheTopRow", {Key(WXK_DOWN, wxMOD_SHIFT)}, {0, 1}},
        GestureCase{"CtrlASelectsEveryRow", {Click(2), Key('A', wxMOD_CONTROL)}, {0, 1, 2, 3, 4, 5}}),
    test::CASE_NAME);

TEST_F(SelectionTest, TheSelectionStaysWithItsDevicesWhileRepliesMoveAndRebuildTheRows) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(window.Fill(6));
    window.Click(1);                     // dev-5
    window.Click(3, wxMOD_CONTROL);      // dev-3
    ASSERT_TRUE(WaitFor("dev-5 and dev-3 selected", [&] {
        return window.SelectedHosts() == std::set<wxString>{"dev-5", "dev-3"};
    }));

    // A new device on top moves every row down.
    window.Deliver({Reply(7, "dev-7")});
    ASSERT_TRUE(window.WaitForRows(7));
    EXPECT_EQ(window.SelectedHosts(), (std::set<wxString>{"dev-5", "dev-3"}));
    EXPECT_EQ(window.SelectedRows(), (std::set<long>{2, 4}));

    // A known device answers again: every row is rebuilt, it on top.
    window.Deliver({Reply(3, "dev-3", 1)});
    ASSERT_TRUE(WaitFor("dev-3 on top", [&] { return window.list->GetItemText(0, 4) == "dev-3"; }));
    EXPECT_EQ(window.SelectedHosts(), (std::set<wxString>{"dev-5", "dev-3"}));
    EXPECT_EQ(window.SelectedRows(), (std::set<long>{0, window.RowOfHost("dev-5")}));
    EXPECT_EQ(window.DeviceField(), "2 devices selected");

    // A range starts at the device last Ctrl+clicked (dev-3, now on top),
    // not at the row it stood in.
    window.Click(window.RowOfHost("dev-2"), wxMOD_SHIFT);
    const long to = window.RowOfHost("dev-2");
    std::set<long> range;
    for (long row = 0; row <= to; ++row) range.insert(row);
    EXPECT_EQ(window.SelectedRows(), range);

    // A device whose row the filter hides leaves the selection.
    test::PressKey('F', wxMOD_CONTROL);
    test::TypeText("dev-");
    test::TypeText("2");
    ASSERT_TRUE(window.WaitForRows(1));
    test::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(window.WaitForRows(7));
    EXPECT_EQ(window.SelectedHosts(), std::set<wxString>{"dev-2"});
}

TEST_F(SelectionTest, CtrlCCopiesEverySelectedRowInTheListsOrderAndNothingRaw) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, "dev-1"), Reply(2, "two\nlines"), Reply(3, "=1+2"), Reply(4, "dev-4")});
    ASSERT_TRUE(window.WaitForRows(4));
    // Rows: dev-4, =1+2, two␊lines, dev-1; the last three selected, in an
    // order of their own.
    window.Click(3);
    window.Click(1, wxMOD_CONTROL);
    window.Click(2, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("3 rows selected", [&] { return window.SelectedRows().size() == 3; }));
    test::PressKey('C', wxMOD_CONTROL);
    const wxString mac1 = BytesToText(NodeInfo(Reply(1, "")).mac);
    const wxString mac2 = BytesToText(NodeInfo(Reply(2, "")).mac);
    const wxString mac3 = BytesToText(NodeInfo(Reply(3, "")).mac);
    const wxString expected = mac3 + "\t198.18.0.13\t255.255.255.0\t198.18.0.1\t'=1+2\n" + mac2 +
                              "\t198.18.0.12\t255.255.255.0\t198.18.0.1\ttwo" + wxString(L"\u240A") + "lines\n" + mac1 +
                              "\t198.18.0.11\t255.255.255.0\t198.18.0.1\tdev-1";
    EXPECT_TRUE(WaitFor("the three rows on the clipboard", [&] { return test::ClipboardText() == expected; }))
        << test::ClipboardText();
}

struct OpenKey {
    const char* name;
    int key;
};

class OpenOneOfSeveral : public SelectionTest, public testing::WithParamInterface<OpenKey> {};

TEST_P(OpenOneOfSeveral, OpensTheCurrentRowsDeviceOnly) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(window.Fill(5));
    window.Click(1);
    test::PressKey(WXK_DOWN, wxMOD_SHIFT);
    test::PressKey(WXK_DOWN, wxMOD_SHIFT);  // rows 1 to 3, row 3 (dev-2) current
    ASSERT_TRUE(WaitFor("three selected", [&] { return window.SelectedRows() == std::set<long>{1, 2, 3}; }));
    test::PressKey(GetParam().key);
    EXPECT_TRUE(WaitFor("dev-2's setup window alone", [&] {
        return SetupWindowTitles(window.frame) == std::vector<wxString>{"dev-2"};
    })) << testing::PrintToString(SetupWindowTitles(window.frame));
    CloseSetupWindows(window.frame);
}

INSTANTIATE_TEST_SUITE_P(Keys, OpenOneOfSeveral,
                         testing::Values(OpenKey{"Enter", WXK_RETURN}, OpenKey{"Space", WXK_SPACE}), test::CASE_NAME);

TEST_F(SelectionTest, ADoubleClickOpensTheDeviceUnderThePointerAtItsFirstClickThoughTheRowsMoved) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(window.Fill(3));  // dev-3, dev-2, dev-1
    const wxPoint top = test::RowCenter(*window.list, 0);
    test::MoveMouseTo(top);
    wxUIActionSimulator simulator;
    simulator.MouseClick();  // on dev-3
    // Between the two clicks a new device answers and goes on top, under
    // the pointer.
    window.Deliver({Reply(4, "dev-4")});
    ASSERT_TRUE(window.WaitForRows(4, 300ms)) << "the reply came too late to fall between the clicks";
    ASSERT_EQ(window.list->GetItemText(0, 4), "dev-4");
    simulator.MouseClick();  // the second click of the double-click, on dev-4's row now
    EXPECT_TRUE(WaitFor("dev-3's setup window", [&] { return !SetupWindowTitles(window.frame).empty(); }));
    EXPECT_EQ(SetupWindowTitles(window.frame), std::vector<wxString>{"dev-3"}) << "the device the first click was on";
    CloseSetupWindows(window.frame);
}

}  // namespace
}  // namespace plim
