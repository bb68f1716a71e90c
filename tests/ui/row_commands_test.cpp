// The main window's work with many rows in a real X server with a window
// manager, driven with the mouse and keys: heading clicks sort (and replies
// arriving meanwhile land at their place), the find bar filters, Ctrl+C and
// the context menu copy (read back with xclip), Open web page and Help,
// Manual start the browser (a stand-in), Save list as writes CSV and
// JSON through the real file dialog, answered with keys; the file type is
// picked through wxModalDialogHook, the library's hook for every modal
// dialog, as a person would pick it from the dialog's list.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "discovery/telegram.h"
#include "model/node_info.h"
#include "tests/support/file_dialog_answer.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/setup_driver.h"
#include "tests/support/stand_in_browser.h"
#include "tests/support/temporary_file.h"
#include "ui/main_frame.h"
#include "ui/main_menu.h"
#include "ui/property_frame.h"
#include "ui/telegram_event.h"
#include "ui/text_bytes.h"
#include "ui/translations.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using test::WaitFor;
namespace fs = std::filesystem;

constexpr int WIDTH = 900;

struct Device {
    unsigned id;
    std::array<std::uint8_t, 4> ip;
    std::array<std::uint8_t, 4> mask;
    std::array<std::uint8_t, 4> gate;
    std::string host;
};

TelegramBytes Reply(const Device& device) {
    // The first byte makes MAC order differ from arrival and IP order.
    return test::ReplyBytes({.host = device.host,
                             .mac = {static_cast<std::uint8_t>(0x90 - device.id * 16), 0x00, 0x5E, 0x10, 0x00,
                                     static_cast<std::uint8_t>(device.id)},
                             .ip = device.ip,
                             .mask = device.mask,
                             .gate = device.gate});
}

// IP 198.18.0.9 sorts before 198.18.0.10 only by number, not as text.
const Device PUMP{1, {198, 18, 0, 10}, {255, 255, 0, 0}, {198, 18, 0, 1}, "pump"};
const Device BOILER{2, {198, 18, 0, 9}, {255, 255, 255, 0}, {198, 18, 0, 254}, "Boiler"};
const Device CHILLER{3, {198, 18, 1, 2}, {255, 0, 0, 0}, {10, 0, 0, 1}, "chiller"};
const Device AGITATOR{4, {198, 18, 0, 200}, {255, 255, 252, 0}, {198, 18, 0, 2}, "AGITATOR"};

wxString MacOf(const Device& device) { return BytesToText(NodeInfo(Reply(device)).mac); }

struct Window : test::MainWindow {
    // Wide enough for every heading to be on screen.
    Window() { frame->SetClientSize(WIDTH, 300); }
    void Deliver(const std::vector<Device>& devices) const {
        std::vector<TelegramBytes> replies;
        for (const Device& device : devices) replies.push_back(Reply(device));
        test::MainWindow::Deliver(replies);
    }
    std::vector<wxString> Macs() const {
        std::vector<wxString> macs;
        for (long row = 0; row < list->GetItemCount(); ++row) macs.push_back(list->GetItemText(row, 0));
        return macs;
    }
    testing::AssertionResult WaitForMacs(const std::vector<wxString>& macs) const {
        return WaitFor("Macs() == macs", [&] { return Macs() == macs; });
    }
    long Selected() const { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    testing::AssertionResult Select(long row) const {
        test::ClickAt(test::RowCenter(*list, row));
        return WaitFor("Selected() == row", [&] { return Selected() == row; });
    }
    // A screen point on a column's heading, a little left or right of its
    // middle each time, so that two clicks in a row are two clicks and not
    // a double click (which needs the same place).
    wxPoint HeadingPoint(int column) const {
        // The generic list's children: the heading window and, below it,
        // the rows' window; the heading is the shorter one.
        const wxWindow* heading = nullptr;
        for (const wxWindow* child : list->GetChildren()) {
            if (child->IsShown() && (heading == nullptr || child->GetSize().y < heading->GetSize().y)) heading = child;
        }
        int x = 0;
        for (int before = 0; before < column; ++before) x += list->GetColumnWidth(before);
        const int aside = (++heading_clicks % 2 == 0) ? -8 : 8;
        return heading->ClientToScreen(
            wxPoint(x + list->GetColumnWidth(column) / 2 + aside, heading->GetClientSize().y / 2));
    }
    void ClickHeading(int column) const { test::ClickAt(HeadingPoint(column)); }

    mutable int heading_clicks = 0;
};

std::vector<wxString> MacsOf(std::initializer_list<Device> devices) {
    std::vector<wxString> macs;
    for (const Device& device : devices) macs.push_back(MacOf(device));
    return macs;
}

// What another program reads from the clipboard.
wxString Clipboard() { return test::ClipboardText(); }

// Chooses in the next popup menu by keys once it is open: the menu runs
// its own loop, so a timer looks from inside it.
class PopupAnswer : public wxEventFilter, public wxTimer {
public:
    explicit PopupAnswer(std::vector<int> keys) : m_keys(std::move(keys)) {
        wxEvtHandler::AddFilter(this);
        Start(20);
    }
    ~PopupAnswer() override {
        Stop();
        wxEvtHandler::RemoveFilter(this);
    }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MENU_OPEN) {
            if (auto* menu = dynamic_cast<wxMenuEvent&>(event).GetMenu(); menu != nullptr && m_labels.empty()) {
                for (const wxMenuItem* item : menu->GetMenuItems()) {
                    if (!item->IsSeparator()) m_labels.push_back(item->GetItemLabelText());
                }
            }
            m_opened = std::chrono::steady_clock::now();
        }
        return Event_Skip;
    }
    void Notify() override {
        // A moment after it opens the menu has the keyboard grab.
        if (m_opened && !m_answered && std::chrono::steady_clock::now() - *m_opened > 300ms) {
            m_answered = true;
            wxUIActionSimulator simulator;
            for (int key : m_keys) simulator.Char(key);
        }
    }
    bool Opened() const { return m_opened.has_value(); }
    const std::vector<wxString>& Labels() const { return m_labels; }

private:
    std::vector<int> m_keys;
    std::optional<std::chrono::steady_clock::time_point> m_opened;
    bool m_answered = false;
    std::vector<wxString> m_labels;
};

using DialogAnswer = test::FileDialogAnswer;

class RowCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        test::ResetSettings();
    }
    void TearDown() override { test::ResetSettings(); }
    test::TemporaryFolder m_temporary;
    const fs::path m_folder = m_temporary.Path();
};

TEST_F(RowCommandsTest, HeadingClicksSortEachColumnAndRepliesLandInPlace) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER, CHILLER});
    ASSERT_TRUE(window.WaitForMacs(MacsOf({CHILLER, BOILER, PUMP})));

    struct Sorted {
        int column;
        std::vector<wxString> ascending;  // with AGITATOR arrived meanwhile
    };
    const std::vector<Sorted> columns = {
        {0, MacsOf({AGITATOR, CHILLER, BOILER, PUMP})},  // first MAC byte 0x50, 0x60, 0x70, 0x80
        {1, MacsOf({BOILER, PUMP, AGITATOR, CHILLER})},  // .0.9 < .0.10 < .0.200 < .1.2
        {2, MacsOf({CHILLER, PUMP, AGITATOR, BOILER})},  // 255.0.0.0 < 255.255.0.0 < ...252.0 < ...255.0
        {3, MacsOf({CHILLER, PUMP, AGITATOR, BOILER})},  // 10.0.0.1 < 198.18.0.1 < .0.2 < .0.254
        {4, MacsOf({AGITATOR, BOILER, CHILLER, PUMP})},  // case ignored
    };
    for (const Sorted& sorted : columns) {
        SCOPED_TRACE(sorted.column);
        window.ClickHeading(sorted.column);
        EXPECT_TRUE(WaitFor("window.list->GetSortIndicator() == sorted.column", [&] { return window.list->GetSortIndicator() == sorted.column; }));
        EXPECT_TRUE(window.list->IsAscendingSortIndicator());
        // A new device arrives while sorted: at its place, not on top.
        window.Deliver({AGITATOR});
        EXPECT_TRUE(window.WaitForMacs(sorted.ascending)) << window.Macs()[0];
        window.ClickHeading(sorted.column);
        std::vector<wxString> descending(sorted.ascending.rbegin(), sorted.ascending.rend());
        EXPECT_TRUE(window.WaitForMacs(descending));
        EXPECT_FALSE(window.list->IsAscendingSortIndicator());
        window.ClickHeading(sorted.column);
        EXPECT_TRUE(WaitFor("window.list->GetSortIndicator() == -1", [&] { return window.list->GetSortIndicator() == -1; })) << "arrival order again";
        // AGITATOR answered last: newest on top, after the rebuild of a
        // known device's reply as the default view has it.
        EXPECT_EQ(window.Macs().front(), MacOf(AGITATOR));
    }
    EXPECT_TRUE(window.WaitForMacs(MacsOf({AGITATOR, CHILLER, BOILER, PUMP})));
}

// The View menu's Sort by: the shortcuts sort as the headings do, and the
// menu marks the order whichever way it was chosen.
TEST_F(RowCommandsTest, SortByFromTheKeyboardAndTheMenuMarksTheOrderHeadingsChose) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER, CHILLER});
    ASSERT_TRUE(window.WaitForMacs(MacsOf({CHILLER, BOILER, PUMP})));
    const wxMenuBar* menu = window.frame->GetMenuBar();
    ASSERT_NE(menu, nullptr);
    // The column checked (-1 arrival order), whether descending is, and
    // whether it can be.
    struct Marked {
        int column;
        bool descending;
        bool can_descend;
        bool operator==(const Marked&) const = default;
    };
    const auto marked = [&] {
        int column = menu->IsChecked(ID_SORT_ARRIVAL) ? -1 : -2;
        for (int c = 0; c < NODE_COLUMNS; ++c) {
            if (menu->IsChecked(ID_SORT_FIRST_COLUMN + c)) column = c;
        }
        return Marked{column, menu->IsChecked(ID_SORT_DESCENDING), menu->IsEnabled(ID_SORT_DESCENDING)};
    };
    EXPECT_EQ(marked(), (Marked{-1, false, false}));

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<wxString> rows;
        Marked menu;
        int indicator;
    };
    const std::vector<Step> steps = {
        {"Ctrl+2: IP", [] { test::PressKey('2', wxMOD_CONTROL); }, MacsOf({BOILER, PUMP, CHILLER}), {1, false, true}, 1},
        {"Ctrl+D: descending", [] { test::PressKey('D', wxMOD_CONTROL); }, MacsOf({CHILLER, PUMP, BOILER}),
         {1, true, true}, 1},
        {"Ctrl+5: Host, still descending", [] { test::PressKey('5', wxMOD_CONTROL); }, MacsOf({PUMP, CHILLER, BOILER}),
         {4, true, true}, 4},
        {"Alt+V, S, A: arrival order through the menu",
         [] {
             test::PressKey('V', wxMOD_ALT);
             test::PressKey('S');
             test::PressKey('A');
         },
         MacsOf({CHILLER, BOILER, PUMP}), {-1, false, false}, -1},
        {"a click on Mask", [&] { window.ClickHeading(2); }, MacsOf({CHILLER, PUMP, BOILER}), {2, false, true}, 2},
        {"a second click", [&] { window.ClickHeading(2); }, MacsOf({BOILER, PUMP, CHILLER}), {2, true, true}, 2},
        {"a third click", [&] { window.ClickHeading(2); }, MacsOf({CHILLER, BOILER, PUMP}), {-1, false, false}, -1},
        {"Ctrl+1: MAC", [] { test::PressKey('1', wxMOD_CONTROL); }, MacsOf({CHILLER, BOILER, PUMP}), {0, false, true}, 0},
        {"Ctrl+0: arrival", [] { test::PressKey('0', wxMOD_CONTROL); }, MacsOf({CHILLER, BOILER, PUMP}),
         {-1, false, false}, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(WaitFor("the sort indicator and the menu's mark", [&] { return window.list->GetSortIndicator() == step.indicator && marked() == step.menu; }))
            << "indicator " << window.list->GetSortIndicator() << ", menu column " << marked().column;
        EXPECT_TRUE(window.WaitForMacs(step.rows));
    }
}

TEST_F(RowCommandsTest, SortedTheSelectionStaysOnItsDeviceAndActivationStillWorks) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER, CHILLER});
    ASSERT_TRUE(window.WaitForMacs(MacsOf({CHILLER, BOILER, PUMP})));
    window.ClickHeading(4);  // Host: Boiler, chiller, pump
    ASSERT_TRUE(window.WaitForMacs(MacsOf({BOILER, CHILLER, PUMP})));
    ASSERT_TRUE(window.Select(1));  // chiller
    // A new device and a known one's new name both sort before it.
    Device pump_renamed = PUMP;
    pump_renamed.host = "aaa-pump";
    window.Deliver({AGITATOR, pump_renamed});
    ASSERT_TRUE(window.WaitForMacs(MacsOf({PUMP, AGITATOR, BOILER, CHILLER})));
    EXPECT_EQ(window.Selected(), 3) << "still chiller";
    test::PressKey(WXK_RETURN);
    EXPECT_TRUE(WaitFor("0 rows", [&] { return window.list->GetItemCount() == 0; })) << "activation empties the rows";
    bool opened = false;
    for (wxWindow* top : wxTopLevelWindows) {
        if (top->GetParent() == window.frame && top->GetLabel() == "chiller") opened = true;
        if (top->GetParent() == window.frame) top->Destroy();
    }
    EXPECT_TRUE(opened) << "the setup window of the selected device";
    test::Settle();
}

TEST_F(RowCommandsTest, ALabelEditedWhileSortedAndFilteredStaysOnItsRowUntilTheNextRebuild) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER, CHILLER});
    ASSERT_TRUE(WaitFor("3 rows", [&] { return window.list->GetItemCount() == 3; }));
    window.ClickHeading(1);  // IP: Boiler .0.9, pump .0.10, chiller .1.2
    ASSERT_TRUE(window.WaitForMacs(MacsOf({BOILER, PUMP, CHILLER})));
    test::PressKey('F', wxMOD_CONTROL);
    test::TypeText("198.18.0.");
    ASSERT_TRUE(window.WaitForMacs(MacsOf({BOILER, PUMP})));

    // The editor opened as the list's own slow second click does.
    ASSERT_TRUE(window.Select(1));
    window.list->EditLabel(1);
    ASSERT_TRUE(WaitFor("the label editor to open", [&] { return window.list->GetEditControl() != nullptr; }));
    window.list->GetEditControl()->SelectAll();
    test::TypeText("tank-7");
    test::PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor("the label editor to close", [&] { return window.list->GetEditControl() == nullptr; }));
    EXPECT_TRUE(window.WaitForMacs({MacOf(BOILER), "tank-7"})) << "sorted by the device's IP, not the label";
    // A new device keeps the label; a known one's reply rebuilds the rows.
    window.Deliver({AGITATOR});
    EXPECT_TRUE(window.WaitForMacs({MacOf(BOILER), "tank-7", MacOf(AGITATOR)}));
    window.Deliver({CHILLER});
    EXPECT_TRUE(window.WaitForMacs(MacsOf({BOILER, PUMP, AGITATOR})));
}

TEST_F(RowCommandsTest, TheSortIsRememberedWithThePlacementAndOnlyThen) {
    {
        Window window;
        ASSERT_TRUE(test::ShowAndWait(*window.frame));
        window.Deliver({PUMP, BOILER});
        ASSERT_TRUE(WaitFor("2 rows", [&] { return window.list->GetItemCount() == 2; }));
        window.ClickHeading(1);
        window.ClickHeading(1);
        ASSERT_TRUE(WaitFor("window.list->GetSortIndicator() == 1", [&] { return window.list->GetSortIndicator() == 1; }));
    }
    test::ReloadSettings();
    {
        wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
        EXPECT_EQ(stored.Read("/MainFrame/sort", "(none)"), "-ip");
        EXPECT_EQ(stored.ReadLong("/MainFrame/w", -1), WIDTH) << "the placement as before";
    }
    {
        Window again;
        ASSERT_TRUE(test::ShowAndWait(*again.frame));
        EXPECT_EQ(again.list->GetSortIndicator(), 1);
        EXPECT_FALSE(again.list->IsAscendingSortIndicator());
        EXPECT_TRUE(again.frame->GetMenuBar()->IsChecked(ID_SORT_FIRST_COLUMN + 1)) << "the menu marks it too";
        EXPECT_TRUE(again.frame->GetMenuBar()->IsChecked(ID_SORT_DESCENDING));
        again.Deliver({PUMP, BOILER});
        EXPECT_TRUE(again.WaitForMacs(MacsOf({PUMP, BOILER}))) << ".0.10 above .0.9, descending";
        again.ClickHeading(1);  // back to arrival order: nothing stored
    }
    test::ReloadSettings();
    wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
    EXPECT_FALSE(stored.HasEntry("/MainFrame/sort"));
    EXPECT_TRUE(stored.HasEntry("/MainFrame/x"));
}

TEST_F(RowCommandsTest, FindShowsMatchingRowsAndEscapeBringsAllBack) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    EXPECT_EQ(field, nullptr) << "no find field at first";
    const wxSize client = window.frame->GetClientSize();
    EXPECT_EQ(window.list->GetSize(), client) << "hidden, the find bar takes no room";
    window.Deliver({PUMP, BOILER, CHILLER, AGITATOR});
    ASSERT_TRUE(WaitFor("4 rows", [&] { return window.list->GetItemCount() == 4; }));
    ASSERT_TRUE(window.Select(0));

    test::PressKey('F', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("the focus in a text field", [&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    EXPECT_LT(window.list->GetSize().y, client.y);
    test::TypeText("IL");  // chILler and boILer, any case
    EXPECT_TRUE(window.WaitForMacs(MacsOf({CHILLER, BOILER})));
    // Replies meanwhile show where they match.
    Device boiler_again = BOILER;
    boiler_again.ip = {198, 18, 0, 99};
    window.Deliver({Device{5, {198, 18, 0, 5}, {255, 255, 0, 0}, {198, 18, 0, 1}, "grill"}, boiler_again});
    EXPECT_TRUE(window.WaitForMacs(MacsOf({BOILER, Device{5, {}, {}, {}, ""}, CHILLER})));
    test::PressKey(WXK_BACK);
    test::PressKey(WXK_BACK);
    test::TypeText("198.18.0.99");  // an address cell
    EXPECT_TRUE(window.WaitForMacs(MacsOf({BOILER})));
    const wxStatusBar* status = window.frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->GetStatusText(2).StartsWith("1 of 5 devices")) << status->GetStatusText(2);
    test::TypeText("x");
    EXPECT_TRUE(WaitFor("0 rows", [&] { return window.list->GetItemCount() == 0; }));

    test::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor("5 rows", [&] { return window.list->GetItemCount() == 5; })) << "every row back";
    EXPECT_TRUE(status->GetStatusText(2).StartsWith("5 devices")) << status->GetStatusText(2);
    EXPECT_TRUE(WaitFor("window.list->GetSize() == window.frame->GetClientSize()", [&] { return window.list->GetSize() == window.frame->GetClientSize(); })) << "bar hidden";
    const wxWindow* focus = wxWindow::FindFocus();
    EXPECT_TRUE(focus != nullptr && (focus == window.list || focus->GetParent() == window.list)) << "back in the list";
    test::PressKey('F', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("the focus in a text field", [&] { return dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()) != nullptr; }));
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())->GetValue(), "") << "Escape emptied it";
}

TEST_F(RowCommandsTest, CtrlCCopiesTheRowAsShownAndTheContextMenuItsMacOrIp) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER});
    ASSERT_TRUE(WaitFor("2 rows", [&] { return window.list->GetItemCount() == 2; }));
    ASSERT_TRUE(window.Select(1));
    test::PressKey('C', wxMOD_CONTROL);
    EXPECT_EQ(Clipboard(), MacOf(PUMP) + "\t198.18.0.10\t255.255.0.0\t198.18.0.1\tpump");

    // Right-click on the other row: it becomes the menu's row.
    {
        PopupAnswer answer({'m'});  // Copy &MAC
        wxUIActionSimulator simulator;
        test::MoveMouseTo(test::RowCenter(*window.list, 0));
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(WaitFor("answer.Opened() && Clipboard() == MacOf(BOILER)", [&] { return answer.Opened() && Clipboard() == MacOf(BOILER); })) << Clipboard();
        EXPECT_EQ(answer.Labels(), (std::vector<wxString>{L"Setup\u2026", "Open web page", "Copy rows", "Copy MAC",
                                                          "Copy IP", L"Assign addresses\u2026", "Search again"}));
    }
    EXPECT_EQ(window.Selected(), 0);
    // From the keyboard, on the selected row: the Menu key, then Shift+F10.
    {
        PopupAnswer answer({'i'});  // Copy &IP
        test::PressKey(WXK_MENU);
        EXPECT_TRUE(WaitFor("answer.Opened() && Clipboard() == \"198.18.0.9\"", [&] { return answer.Opened() && Clipboard() == "198.18.0.9"; })) << Clipboard();
    }
    {
        PopupAnswer answer({'c'});  // &Copy rows
        test::PressKey(WXK_F10, wxMOD_SHIFT);
        EXPECT_TRUE(WaitFor("answer.Opened() && Clipboard().StartsWith(MacOf(BOILER) + \"\\t\")", [&] { return answer.Opened() && Clipboard().StartsWith(MacOf(BOILER) + "\t"); }));
    }
    {
        PopupAnswer answer({'a'});  // Search &again
        test::PressKey(WXK_MENU);
        EXPECT_TRUE(WaitFor("the second search's query", [&] { return window.Queries() == 2; }));
        EXPECT_EQ(window.list->GetItemCount(), 0) << "emptied, as closing a setup window does";
    }
}

TEST_F(RowCommandsTest, OpenWebPageAndTheManualStartTheBrowser) {
    const test::StandInBrowser browser;
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER});
    ASSERT_TRUE(WaitFor("2 rows", [&] { return window.list->GetItemCount() == 2; }));
    ASSERT_TRUE(window.Select(0));
    {
        PopupAnswer answer({'w'});  // Open &web page
        test::PressKey(WXK_MENU);
        EXPECT_TRUE(browser.WaitForOpened({"http://198.18.0.9/"}));
    }
    // From the menu bar: Alt+D opens Devices, W its Open web page.
    ASSERT_TRUE(window.Select(1));
    test::PressKey('D', wxMOD_ALT);
    test::PressKey('W');
    EXPECT_TRUE(browser.WaitForOpened({"http://198.18.0.9/", "http://198.18.0.10/"}));
    // Help, Manual: the English manual of this build; the library hands a
    // local file to xdg-open as its path.
    const std::string manual = (fs::path(PLIM_BUILD_MANUAL_FOLDER) / "en" / "manual.html").string();
    test::PressKey('H', wxMOD_ALT);
    test::PressKey('M');
    EXPECT_TRUE(browser.WaitForOpened({"http://198.18.0.9/", "http://198.18.0.10/", manual}));
    // F1 opens it too.
    test::PressKey(WXK_F1);
    EXPECT_TRUE(browser.WaitForOpened({"http://198.18.0.9/", "http://198.18.0.10/", manual, manual}));
}

TEST_F(RowCommandsTest, WithoutABrowserTheManualSaysWhichFileToOpen) {
    // No xdg-open on PATH and no application list: no browser at all.
    const std::string kept = std::getenv("PATH");
    setenv("PATH", m_folder.c_str(), 1);
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    DialogAnswer answer("", -1);
    test::PressKey(WXK_F1);
    WaitFor("a message box", [&] { return !answer.m_messages.empty(); });
    // The library's own complaint would follow in an error box of its own.
    test::Settle(500ms);
    setenv("PATH", kept.c_str(), 1);
    ASSERT_EQ(answer.m_messages.size(), 1u) << "one message, and no error box of the library's";
    EXPECT_NE(answer.m_messages[0].find("No web browser"), wxString::npos) << answer.m_messages[0];
    EXPECT_NE(answer.m_messages[0].find((fs::path(PLIM_BUILD_MANUAL_FOLDER) / "en" / "manual.html").string()),
              wxString::npos)
        << "names the page to open";
}

struct SaveCase {
    const char* name;
    const char* file;
    int type;  // in the dialog's list: CSV all, CSV shown, JSON all, JSON shown; -1 as offered
    const char* saved_as;
    bool json;
    bool only_shown;
};

class SaveListTest : public RowCommandsTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveListTest, WritesTheChosenFormatAndRows) {
    const SaveCase save = GetParam();
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP, BOILER, CHILLER});
    ASSERT_TRUE(WaitFor("3 rows", [&] { return window.list->GetItemCount() == 3; }));
    test::PressKey('F', wxMOD_CONTROL);
    test::TypeText("ler");  // boiler and chiller
    ASSERT_TRUE(WaitFor("2 rows", [&] { return window.list->GetItemCount() == 2; }));

    DialogAnswer answer(wxString((m_folder / save.file).string()), save.type);
    test::PressKey('S', wxMOD_CONTROL);
    const fs::path written = m_folder / save.saved_as;
    ASSERT_TRUE(WaitFor("fs::exists(written)", [&] { return fs::exists(written); }));
    EXPECT_EQ(answer.m_wildcard,
              "CSV, every device (*.csv)|*.csv|CSV, only the rows shown (*.csv)|*.csv|"
              "JSON, every device (*.json)|*.json|JSON, only the rows shown (*.json)|*.json");
    EXPECT_TRUE(answer.m_messages.empty());
    const std::string text = ReadFile(written);
    // Every device by MAC, or the rows shown top to bottom.
    const std::vector<Device> expected =
        save.only_shown ? std::vector<Device>{CHILLER, BOILER} : std::vector<Device>{CHILLER, BOILER, PUMP};
    EXPECT_TRUE(WaitFor("the status line to say what was saved", [&] {
        return window.frame->GetStatusBar()->GetStatusText(0) ==
               wxString::Format("Saved %d devices to %s", static_cast<int>(expected.size()), written.string());
    })) << window.frame->GetStatusBar()->GetStatusText(0);
    if (save.json) {
        std::string json = "[\n";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const NodeInfo node(Reply(expected[i]));
            json += "  {\"mac\": \"" + node.mac + "\", \"ip\": \"" + node.ip + "\", \"mask\": \"" + node.mask +
                    "\", \"gate\": \"" + node.gate + "\", \"config_ip\": \"0.0.0.0\", \"host\": \"" + node.host +
                    "\"}" + (i + 1 < expected.size() ? ",\n" : "\n");
        }
        EXPECT_EQ(text, json + "]\n");
    } else {
        // For a spreadsheet: UTF-8 with a byte-order mark (the tests run in
        // an English locale: commas).
        std::string csv = "\xEF\xBB\xBFmac,ip,mask,gate,config_ip,host\n";
        for (const Device& device : expected) {
            const NodeInfo node(Reply(device));
            csv += node.mac + "," + node.ip + "," + node.mask + "," + node.gate + ",0.0.0.0," + node.host + "\n";
        }
        EXPECT_EQ(text, csv);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, SaveListTest,
    testing::Values(SaveCase{"CsvEveryDevice", "all.csv", 0, "all.csv", false, false},
                    SaveCase{"CsvShownRows", "shown.csv", 1, "shown.csv", false, true},
                    SaveCase{"JsonEveryDevice", "all.json", 2, "all.json", true, false},
                    SaveCase{"JsonShownRowsWithoutExtension", "shown", 3, "shown.json", true, true},
                    SaveCase{"ExtensionOverTheChosenType", "all.json", 0, "all.json", true, false},
                    SaveCase{"FilteredEveryDeviceUnlessChosen", "offered.csv", -1, "offered.csv", false, false}),
    test::CASE_NAME);

// The next Save list as offers the folder and the type last written, also
// after the program starts again; a cancelled dialog, a failed write or a
// folder that has gone since leave the default.
TEST_F(RowCommandsTest, SaveListOffersTheFolderAndTypeLastWritten) {
    const fs::path folder = m_folder / "exports";
    fs::create_directories(folder);
    struct Step {
        const char* what;
        wxString typed;  // empty: cancelled with Escape
        int type;        // -1 as offered
        bool offered_here;  // the folder offered: exports, or the default
        const char* offered_name;
        int offered_type;
    };
    const std::vector<Step> steps = {
        {"the first time: CSV of every device; JSON of the rows shown written to exports",
         wxString((folder / "shown").string()), 3, false, "devices.csv", 0},
        {"what was written; cancelled", "", -1, true, "devices.json", 3},
        {"a cancelled dialog changes nothing; a file not written", "/sys/refused.csv", 0, true, "devices.json", 3},
        {"a file not written changes nothing either", "", -1, true, "devices.json", 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Window window;
        ASSERT_TRUE(test::ShowAndWait(*window.frame));
        window.Deliver({PUMP});
        ASSERT_TRUE(WaitFor("1 row", [&] { return window.list->GetItemCount() == 1; }));
        DialogAnswer answer(step.typed, step.type);
        test::PressKey('S', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor("the message box to close", [&] { return answer.m_closed; }));
        EXPECT_EQ(answer.m_offered_type, step.offered_type);
        EXPECT_EQ(answer.m_offered_name, step.offered_name);
        EXPECT_EQ(answer.m_offered_folder == folder.string(), step.offered_here) << answer.m_offered_folder;
    }
    EXPECT_TRUE(fs::exists(folder / "shown.json"));
    test::ReloadSettings();
    wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
    EXPECT_EQ(stored.Read("/MainFrame/save_folder", ""), folder.string());
    EXPECT_EQ(stored.Read("/MainFrame/save_type", ""), "json shown");

    // The folder gone, the dialog starts where it would the first time.
    fs::remove_all(folder);
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    DialogAnswer answer("", -1);
    test::PressKey('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("the message box to close", [&] { return answer.m_closed; }));
    EXPECT_NE(answer.m_offered_folder, folder.string());
    EXPECT_EQ(answer.m_offered_type, 3) << "the type stays";
}

TEST_F(RowCommandsTest, AFileThatCannotBeWrittenGivesAClearErrorAndNoFile) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({PUMP});
    ASSERT_TRUE(WaitFor("1 rows", [&] { return window.list->GetItemCount() == 1; }));
    // A folder the dialog shows but where not even root may make a file.
    const fs::path refused = "/sys/plim-devices.csv";
    DialogAnswer answer(wxString(refused.string()), 0);
    test::PressKey('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor("!answer.m_messages.empty()", [&] { return !answer.m_messages.empty(); }));
    EXPECT_TRUE(answer.m_messages[0].Contains(wxString(refused.string()))) << answer.m_messages[0];
    EXPECT_TRUE(answer.m_messages[0].Contains("Permission denied")) << answer.m_messages[0];
    EXPECT_TRUE(answer.m_messages[0].Contains("Nothing was saved")) << answer.m_messages[0];
    EXPECT_FALSE(fs::exists(refused));
}

// Host names that would run a command when pasted into a shell or retitle
// a terminal, and one that a spreadsheet would evaluate: the clipboard, the
// setup window's title and the saved CSV get them as the cells show them,
// the formula (on the clipboard and in the file) behind an apostrophe. Run in German too (ui.row_commands_in_german),
// where a spreadsheet splits on semicolons.
TEST_F(RowCommandsTest, HostileHostNamesLeaveNothingRawOnTheClipboardTitleOrInTheSavedList) {
    const Device shell{5, {198, 18, 0, 50}, {255, 255, 255, 0}, {198, 18, 0, 1}, "x\nreboot\n\x1B[2J\x9B;"};
    const Device formula{6, {198, 18, 0, 60}, {255, 255, 255, 0}, {198, 18, 0, 1}, "=cmd|'/C calc'!A"};
    // The user's locale, as the program takes it at start.
    UseUserLanguage();
    const wxString shell_shown = wxString::FromUTF8("x\xE2\x90\x8Areboot\xE2\x90\x8A\xE2\x90\x9B[2J\xEF\xBF\xBD;");
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({shell, formula});
    ASSERT_TRUE(WaitFor("2 rows", [&] { return window.list->GetItemCount() == 2; }));
    ASSERT_TRUE(window.Select(1));
    EXPECT_EQ(window.list->GetItemText(1, 4), shell_shown) << "the cell";
    test::PressKey('C', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor("the row on the clipboard", [&] {
        return Clipboard() == MacOf(shell) + "\t198.18.0.50\t255.255.255.0\t198.18.0.1\t" + shell_shown;
    })) << Clipboard();
    // A pasted row is a formula to a spreadsheet, as a CSV line is.
    ASSERT_TRUE(window.Select(0));
    test::PressKey('C', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor("the formula's row on the clipboard", [&] {
        return Clipboard() == MacOf(formula) + "\t198.18.0.60\t255.255.255.0\t198.18.0.1\t'=cmd|'/C calc'!A";
    })) << Clipboard();
    ASSERT_TRUE(window.Select(1));

    const char* language = std::getenv("LANG");
    const char separator = language != nullptr && std::string_view(language).starts_with("de") ? ';' : ',';
    const fs::path written = m_folder / "hostile.csv";
    {
        DialogAnswer answer(wxString(written.string()), 0);
        test::PressKey('S', wxMOD_CONTROL);
        ASSERT_TRUE(WaitFor("fs::exists(written)", [&] { return fs::exists(written); }));
    }
    const auto line = [separator](const Device& device, const std::string& host) {
        const NodeInfo node(Reply(device));
        std::string text;
        for (const std::string& field : {node.mac, node.ip, node.mask, node.gate, node.config_ip}) {
            text += field + separator;
        }
        return text + host + "\n";
    };
    // Its semicolon quoted whichever the separator: a spreadsheet may split on both.
    const std::string shell_field = "\"" + std::string(shell_shown.utf8_str()) + "\"";
    std::string heading = "\xEF\xBB\xBFmac,ip,mask,gate,config_ip,host\n";
    std::replace(heading.begin(), heading.end(), ',', separator);
    // By MAC: the formula's device (30:...) first.
    EXPECT_EQ(ReadFile(written), heading + line(formula, "'=cmd|'/C calc'!A") + line(shell, shell_field));

    // The setup window of the selected row: its title as the cell.
    test::PressKey(WXK_RETURN);
    PropertyFrame* setup = nullptr;
    ASSERT_TRUE(WaitFor("the setup window", [&] { return (setup = test::FindSetupWindow(window.frame)) != nullptr; }));
    EXPECT_EQ(setup->GetTitle(), shell_shown);
    setup->Close();
    EXPECT_TRUE(WaitFor("the setup window closed", [&] { return test::FindSetupWindow(window.frame) == nullptr; }));
}

// The window sorted by IP with the find bar open, its picture kept in the build folder.
TEST_F(RowCommandsTest, ScreenshotSortedWithTheFindBar) {
    Window window;
    window.frame->SetClientSize(560, 220);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(WaitFor("window.frame->GetClientSize() == wxSize(560, 220)", [&] { return window.frame->GetClientSize() == wxSize(560, 220); }));
    window.Deliver({PUMP, BOILER, CHILLER, AGITATOR, Device{5, {198, 18, 0, 77}, {255, 255, 0, 0}, {198, 18, 0, 1},
                                                            "press-hall-2"}});
    ASSERT_TRUE(WaitFor("5 rows", [&] { return window.list->GetItemCount() == 5; }));
    window.ClickHeading(1);
    test::PressKey('F', wxMOD_CONTROL);
    test::TypeText("198.18.0.");
    ASSERT_TRUE(WaitFor("4 rows", [&] { return window.list->GetItemCount() == 4; }));
    ASSERT_TRUE(window.Select(1));
    test::MoveMouseTo(window.frame->GetScreenRect().GetBottomRight() + wxPoint(20, 20));
    test::Settle(300ms);
    test::SaveScreen(window.frame->GetRect(), "main-window-sorted.png");
}

TEST_F(RowCommandsTest, TheMenuBarListsEveryCommandWithItsShortcut) {
    Window window;
    const wxMenuBar* bar = window.frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Devices");
    EXPECT_EQ(bar->GetMenuLabel(1), "&View");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    std::vector<wxString> devices;
    for (const wxMenuItem* item : bar->GetMenu(0)->GetMenuItems()) {
        if (!item->IsSeparator()) devices.push_back(item->GetItemLabel());
    }
    EXPECT_EQ(devices, (std::vector<wxString>{"Search &again\tF5", L"&Setup\u2026\tEnter", "Open &web page",
                                              "&Copy\tCtrl+C", "Select a&ll\tCtrl+A",
                                              L"Assign a&ddresses\u2026\tCtrl+Shift+A", L"Apply &plan\u2026",
                                              L"Report of the last &batch\u2026", L"&Find\u2026\tCtrl+F",
                                              L"Save list &as\u2026\tCtrl+S", "&Quit\tCtrl+Q"}));
    // View, Sort by: the columns from the left, each with its digit.
    const wxMenuItemList& view = bar->GetMenu(1)->GetMenuItems();
    ASSERT_EQ(view.size(), 1u);
    ASSERT_TRUE(view.front()->IsSubMenu());
    EXPECT_EQ(view.front()->GetItemLabel(), "&Sort by");
    std::vector<wxString> sort;
    for (const wxMenuItem* item : view.front()->GetSubMenu()->GetMenuItems()) {
        if (!item->IsSeparator()) sort.push_back(item->GetItemLabel());
    }
    EXPECT_EQ(sort, (std::vector<wxString>{"&MAC\tCtrl+1", "&IP\tCtrl+2", "Mas&k\tCtrl+3", "&Gate\tCtrl+4",
                                           "&Host\tCtrl+5", "&Arrival order\tCtrl+0", "&Descending\tCtrl+D"}));
    for (int id : {int{wxID_REFRESH}, int{wxID_PROPERTIES}, int{wxID_COPY}, int{wxID_FIND}, int{wxID_SAVEAS},
                   int{wxID_EXIT}, int{wxID_HELP}, int{wxID_ABOUT}}) {
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    }
}

TEST_F(RowCommandsTest, QuitClosesTheWindowLikeTheCloseBox) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    test::PressKey('Q', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor("the window to be gone", [&] { return !window.frame; }));
    test::ReloadSettings();
    wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
    EXPECT_EQ(stored.ReadLong("/MainFrame/w", -1), WIDTH) << "placement written as on any close";
}

}  // namespace
}  // namespace plim
