// The main window in a real X server (with a window manager): its columns,
// its placement, the rows and widths after replies, label edits and the
// gestures that activate a row. Replies are handed to the window the way its
// receiver does, as queued telegram events.
#include <algorithm>
#include <functional>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/evtloop.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "discovery/telegram.h"
#include "ui/telegram_event.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/setup_driver.h"
#include "tests/support/printers.h"
#include "ui/main_frame.h"
#include "ui/node_list_ctrl.h"
#include "model/node_info.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using test::CloseSetupWindows;
using test::SetupWindowTitles;
using test::WaitFor;
using namespace std::chrono_literals;

const wxString TITLE = test::MAIN_WINDOW_TITLE;
const std::array<wxString, NODE_COLUMNS> HEADINGS = {"MAC", "IP", "Mask", "Gate", "Host"};

// Device `id` (its MAC ends in it): IP 198.18.`variant`.`id`, configured IP
// 10.20.30.`id`, so that a later reply with another variant changes a known row.
TelegramBytes Reply(unsigned id, unsigned variant = 0, const std::string& host = "") {
    const auto low = static_cast<std::uint8_t>(id);
    return test::ReplyBytes({.host = host,
                             .mac = {0x02, 0x00, 0x5E, 0x10, static_cast<std::uint8_t>(id >> 8), low},
                             .ip = {198, 18, static_cast<std::uint8_t>(variant), low},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {10, 20, 30, low}});
}

wxString MacText(unsigned id) { return BytesToText(NodeInfo(Reply(id)).mac); }

// The shared main window, with the widths of its columns.
struct Window : test::MainWindow {
    using test::MainWindow::MainWindow;
    // Texts are measured in idle time: the widths are final once none waits.
    testing::AssertionResult WaitForWidths() const {
        testing::AssertionResult settled =
            WaitFor("the column widths to settle", [&] { return list->Nodes().Widths().Settled(); });
        test::Settle();
        return settled;
    }
    std::array<int, NODE_COLUMNS> Widths() const {
        std::array<int, NODE_COLUMNS> widths{};
        for (int column = 0; column < NODE_COLUMNS; ++column) widths[column] = list->GetColumnWidth(column);
        return widths;
    }
};

using Rows = std::vector<std::array<wxString, NODE_COLUMNS>>;

// What the plain (non-virtual) list control of the same style shows for the
// same rows after sizing every column to its contents, in `font` if given.
std::array<int, NODE_COLUMNS> PlainListWidths(const Rows& rows, const wxFont& font = wxNullFont) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "reference");
    auto* plain = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL | wxSUNKEN_BORDER);
    if (font.IsOk()) plain->SetFont(font);
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        plain->InsertColumn(column, HEADINGS[column], wxLIST_FORMAT_LEFT, 100);
    }
    // Every row of the window carries a flag image of this size.
    auto images = std::make_unique<wxImageList>(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE, true, 1);
    images->Add(wxBitmap(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE));
    plain->AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
    // Rows added once the list is on screen, so that it measures them with
    // the font it shows them in.
    test::ShowAndWait(*frame);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const long index = plain->InsertItem(0, (*row)[0], 0);
        for (int column = 1; column < NODE_COLUMNS; ++column) plain->SetItem(index, column, (*row)[column]);
    }
    std::array<int, NODE_COLUMNS> widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        plain->SetColumnWidth(column, wxLIST_AUTOSIZE);
        widths[column] = plain->GetColumnWidth(column);
    }
    wxWeakRef<wxFrame> gone(frame);
    frame->Destroy();
    WaitFor("the window to be gone", [&] { return !gone; });
    return widths;
}

Rows ShownRows(const Window& window);

class MainFrameTest : public testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(MainFrameTest, WithoutDevicesShowsFiveHeadingsOfOneHundredPixelsAndNoRows) {
    Window window(DiscoveryThread::Options{});  // the program's own receiver
    ASSERT_NE(window.list, nullptr);
    EXPECT_FALSE(window.frame->IsShown()) << "built hidden";
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_EQ(window.list->GetColumnCount(), NODE_COLUMNS);
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        window.list->GetColumn(column, heading);
        EXPECT_EQ(heading.GetText(), HEADINGS[column]);
        EXPECT_EQ(heading.GetAlign(), wxLIST_FORMAT_LEFT);
        EXPECT_EQ(window.list->GetColumnWidth(column), 100) << HEADINGS[column];
    }
    EXPECT_EQ(window.list->GetItemCount(), 0);
    const long style = window.list->GetWindowStyleFlag();
    for (long flag : {long{wxLC_REPORT}, long{wxLC_EDIT_LABELS}, long{wxSUNKEN_BORDER}}) {
        EXPECT_TRUE(style & flag) << std::hex << flag;
    }
    EXPECT_FALSE(style & wxLC_SINGLE_SEL) << "several rows can be selected";
    EXPECT_TRUE(window.frame->GetIcon().IsOk());
    EXPECT_EQ(window.frame->GetIcon().GetWidth(), 32);
}

TEST_F(MainFrameTest, WidthsFitTheCellTextsAsThePlainListWouldSizeThem) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1), Reply(2), Reply(0x3C, 7)});
    ASSERT_TRUE(window.WaitForRows(3));
    ASSERT_TRUE(window.WaitForWidths());
    Rows rows;
    for (long row = 0; row < 3; ++row) {
        std::array<wxString, NODE_COLUMNS> cells;
        for (int column = 0; column < NODE_COLUMNS; ++column) cells[column] = window.list->GetItemText(row, column);
        rows.push_back(cells);
    }
    const auto expected = PlainListWidths(rows);
    EXPECT_EQ(window.Widths(), expected);
    EXPECT_LT(window.list->GetColumnWidth(4), 100) << "all host names empty: the heading is cut";
    EXPECT_GT(window.list->GetColumnWidth(0), window.list->GetColumnWidth(4));

    // A longer host name widens its column; the rebuild keeps widths exact.
    window.Deliver({Reply(2, 0, "compressor-hall")});
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 4) == \"compressor-hall\"", [&] { return window.list->GetItemText(0, 4) == "compressor-hall"; }));
    ASSERT_TRUE(window.WaitForWidths());
    rows.insert(rows.begin(), rows[1]);
    rows.erase(rows.begin() + 2);
    rows[0][4] = "compressor-hall";
    EXPECT_EQ(window.Widths(), PlainListWidths(rows));
}

// More texts than one idle slice measures: the rows are up at once, the
// widths follow slice by slice until they are the plain list's.
TEST_F(MainFrameTest, ManyNewTextsAtOnceEndAtThePlainListsWidths) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    std::vector<TelegramBytes> replies;
    for (unsigned id = 0; id < 3000; ++id) {
        replies.push_back(Reply(id, id % 7, std::string(1 + id % 23, 'w') + std::to_string(id)));
    }
    replies.push_back(Reply(4000, 0, "AVAWAV To Ty Wa ffi"));
    window.Deliver(replies);
    ASSERT_TRUE(window.WaitForRows(3001));
    // Idle time alone drives the measuring: a loop with no input and no
    // timer but the hang bound still ends with every text measured. The
    // look-out is a window made after the main one, so it has its idle time
    // after the list in each round, and asks for none more itself.
    wxGUIEventLoop loop;
    wxTimer hang_bound;
    hang_bound.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    hang_bound.StartOnce(static_cast<int>(test::DEFAULT_WAIT.count()));
    auto* lookout = new wxFrame(nullptr, wxID_ANY, "look-out");
    lookout->Bind(wxEVT_IDLE, [&](wxIdleEvent&) {
        if (window.list->Nodes().Widths().Settled() && loop.IsRunning()) loop.Exit();
    });
    loop.Run();
    lookout->Destroy();
    ASSERT_TRUE(window.list->Nodes().Widths().Settled());
    test::Settle();
    EXPECT_EQ(window.Widths(), PlainListWidths(ShownRows(window)));
}

TEST_F(MainFrameTest, IpColumnShowsTheUsedAddressNotTheConfiguredOne) {
    Window window;
    window.Deliver({Reply(9, 4, "press")});
    ASSERT_TRUE(window.WaitForRows(1));
    EXPECT_EQ(window.list->GetItemText(0, 0), "02:00:5E:10:00:09");
    EXPECT_EQ(window.list->GetItemText(0, 1), "198.18.4.9");
    EXPECT_EQ(window.list->GetItemText(0, 2), "255.255.255.0");
    EXPECT_EQ(window.list->GetItemText(0, 3), "198.18.0.1");
    EXPECT_EQ(window.list->GetItemText(0, 4), "press");
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        EXPECT_NE(window.list->GetItemText(0, column), "10.20.30.9");
    }
}

TEST_F(MainFrameTest, OneBatchShowsWhatTheSameRepliesOneByOneShow) {
    const std::vector<TelegramBytes> replies = {Reply(1), Reply(2, 0, "b"), Reply(3), Reply(1, 1, "again"),
                                                Reply(4, 0, "a-longer-name"), Reply(4, 2)};
    Window batch;
    batch.Deliver(replies);
    Window single;
    for (const TelegramBytes& reply : replies) single.Deliver({reply});
    ASSERT_TRUE(batch.WaitForRows(4));
    ASSERT_TRUE(single.WaitForRows(4));
    ASSERT_TRUE(batch.WaitForWidths());
    ASSERT_TRUE(single.WaitForWidths());
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(batch.Column(column), single.Column(column));
    EXPECT_EQ(batch.Widths(), single.Widths());
    EXPECT_EQ(batch.Column(0), (std::vector<wxString>{MacText(4), MacText(1), MacText(3), MacText(2)}));
}

TEST_F(MainFrameTest, OpensAtTheDefaultPlacementWithNothingStored) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    EXPECT_TRUE(WaitFor("window.frame->GetClientSize() == wxSize(350, 200)", [&] { return window.frame->GetClientSize() == wxSize(350, 200); }))
        << window.frame->GetClientSize().x << "x" << window.frame->GetClientSize().y;
    EXPECT_EQ(window.frame->GetPosition(), wxPoint(50, 50));
    EXPECT_EQ(window.list->GetSize(), window.frame->GetClientSize()) << "the list fills the window";
}

TEST_F(MainFrameTest, ReopensWhereItWasClosed) {
    {
        Window window;
        ASSERT_TRUE(test::ShowAndWait(*window.frame));
        // Resized only once the window manager has framed it: a frame it
        // sends later would bring back the size from before.
        ASSERT_TRUE(WaitFor("window.frame->GetSize().x > window.frame->GetClientSize().x", [&] { return window.frame->GetSize().x > window.frame->GetClientSize().x; }));
        window.frame->Move(120, 80);
        window.frame->SetClientSize(600, 300);
        ASSERT_TRUE(WaitFor("window.frame->GetClientSize() == wxSize(600, 300) && window.frame->GetPosition() == wxPoint(120, 80)", [&] {
            return window.frame->GetClientSize() == wxSize(600, 300) && window.frame->GetPosition() == wxPoint(120, 80);
        }));
        // The menu bar's layout follows the new size in idle time: let it
        // finish, as it has long before a person's next click.
        test::Settle(500ms);
        ASSERT_EQ(window.frame->GetClientSize(), wxSize(600, 300));
        // Closed the way a user does, through the window manager (the window
        // stays enabled meanwhile, or it would ignore the request).
        const long status = wxExecute("wmctrl -c \"" + TITLE + "\"", wxEXEC_SYNC | wxEXEC_NODISABLE);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(WaitFor("the window to be gone", [&] { return !window.frame; })) << "the close request destroys the window";
    }
    test::ReloadSettings();
    {
        wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
        EXPECT_EQ(stored.ReadLong("/MainFrame/x", -1), 120);
        EXPECT_EQ(stored.ReadLong("/MainFrame/y", -1), 80);
        EXPECT_EQ(stored.ReadLong("/MainFrame/w", -1), 600);
        EXPECT_EQ(stored.ReadLong("/MainFrame/h", -1), 300);
    }
    Window again;
    ASSERT_TRUE(test::ShowAndWait(*again.frame));
    EXPECT_TRUE(WaitFor("again.frame->GetClientSize() == wxSize(600, 300)", [&] { return again.frame->GetClientSize() == wxSize(600, 300); }));
    EXPECT_EQ(again.frame->GetPosition(), wxPoint(120, 80));
}

// On the bare X server (a window manager would keep windows on the screen
// itself): a stored place is taken as it is while the window stays on the
// 1280 x 1024 display, and replaced by the default once it would be off it.
TEST_F(MainFrameTest, AStoredPlaceOffEveryDisplayOpensAtTheDefaultOnBareX) {
    struct Case {
        long x;
        long y;
        wxPoint opened_at;
    } const cases[] = {
        {1200, 30, {1200, 30}},  // 80 pixels on the display: kept
        {2000, 30, {50, 50}},
        {5000, 4000, {50, 50}},
        {100, -2147483647 - 1, {50, 50}},  // a REG_DWORD of 0x80000000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        {
            wxConfigBase* store = wxConfigBase::Get();
            ASSERT_TRUE(store->Write("/MainFrame/x", c.x));
            ASSERT_TRUE(store->Write("/MainFrame/y", c.y));
            ASSERT_TRUE(store->Write("/MainFrame/w", "not a number"));
            test::ReloadSettings();
        }
        Window window;
        ASSERT_TRUE(test::ShowAndWait(*window.frame));
        EXPECT_TRUE(WaitFor("window.frame->GetClientSize() == wxSize(350, 200)", [&] { return window.frame->GetClientSize() == wxSize(350, 200); }));
        EXPECT_EQ(window.frame->GetPosition(), c.opened_at);
    }
}

// Edits the top row's label: the row selected with a click, the editor
// opened as the list's own slow second click does (a second click here could
// be taken for a double click), the text typed and Enter pressed.
testing::AssertionResult EditTopLabel(Window& window, const char* text) {
    test::ClickAt(test::RowCenter(*window.list, 0));
    if (auto shown = WaitFor("row 0 selected", [&] { return window.list->GetItemState(0, wxLIST_STATE_SELECTED) != 0; }); !shown) return shown;
    window.list->EditLabel(0);
    if (auto shown = WaitFor("the label editor to open", [&] { return window.list->GetEditControl() != nullptr; }); !shown) return shown;
    window.list->GetEditControl()->SelectAll();
    test::TypeText(text);
    test::PressKey(WXK_RETURN);
    return WaitFor("the label editor to close", [&] { return window.list->GetEditControl() == nullptr; });
}

TEST_F(MainFrameTest, AnEditedLabelShowsTheMacAgainAfterTheNextRebuild) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1), Reply(2)});
    ASSERT_TRUE(window.WaitForRows(2));
    ASSERT_TRUE(EditTopLabel(window, "boiler"));
    EXPECT_TRUE(WaitFor("window.list->GetItemText(0, 0) == \"boiler\"", [&] { return window.list->GetItemText(0, 0) == "boiler"; }));
    EXPECT_EQ(window.list->GetItemText(1, 0), MacText(1)) << "only that row changes";

    window.Deliver({Reply(3)});  // a new device: no rebuild, the label stays
    ASSERT_TRUE(window.WaitForRows(3));
    EXPECT_EQ(window.list->GetItemText(1, 0), "boiler");

    window.Deliver({Reply(1, 1)});  // a known device: every row rebuilt
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 0) == MacText(1)", [&] { return window.list->GetItemText(0, 0) == MacText(1); }));
    EXPECT_EQ(window.Column(0), (std::vector<wxString>{MacText(1), MacText(3), MacText(2)}));
}

TEST_F(MainFrameTest, ActivatingAnEditedRowFindsNoDeviceButEmptiesTheRows) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, 0, "pump")});
    ASSERT_TRUE(window.WaitForRows(1));
    ASSERT_TRUE(EditTopLabel(window, "renamed"));
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 0) == \"renamed\"", [&] { return window.list->GetItemText(0, 0) == "renamed"; }));
    test::DoubleClickAt(test::RowCenter(*window.list, 0));
    EXPECT_TRUE(window.WaitForRows(0));
    test::Settle();
    EXPECT_TRUE(SetupWindowTitles(window.frame).empty());
}

// The rows as the window shows them.
Rows ShownRows(const Window& window) {
    Rows rows(static_cast<std::size_t>(window.list->GetItemCount()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            rows[row][column] = window.list->GetItemText(static_cast<long>(row), column);
        }
    }
    return rows;
}

struct FontCase {
    const char* name;
    const char* face;  // nullptr: the list's own font
    wxFontWeight weight;
};

class ColumnWidthTest : public MainFrameTest, public testing::WithParamInterface<FontCase> {};

// Texts whose widths are no sum of their characters' widths (kerning, the
// ligatures of a serif font, accented Latin-1 letters, the symbols shown for
// control characters), in fonts that shape them differently; checked against
// the plain list after every kind of change: the font, the widest text
// leaving, an edited label, emptied rows, a rebuild.
TEST_P(ColumnWidthTest, EveryColumnIsAsWideAsThePlainListSizesIt) {
    const FontCase& font_case = GetParam();
    const wxFont font = font_case.face != nullptr
                            ? wxFont(wxFontInfo(11).FaceName(font_case.face).Weight(font_case.weight))
                            : wxFont();
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    wxFont shown_font;  // the list's own until changed
    const auto expect_as_plain = [&](const char* step) {
        ASSERT_TRUE(window.WaitForWidths()) << step;
        EXPECT_EQ(window.Widths(), PlainListWidths(ShownRows(window), shown_font)) << step;
    };
    // Enough devices before the telling texts that none of these is among
    // the first few measured.
    std::vector<TelegramBytes> replies;
    for (unsigned id = 10; id < 80; ++id) replies.push_back(Reply(id, 0, "tank-" + std::to_string(id)));
    // Control characters show as symbols, which may come from another font.
    const std::array<const char*, 5> telling = {"AVAWAV To Ty Wa", "office ffi ffl", "T\xE9l\xE9-\xFF\xC6\xE6\xDF",
                                                "tab\tbell\x07" "del\x7F", "compressor-hall"};
    for (unsigned id = 1; id <= telling.size(); ++id) replies.push_back(Reply(id, 0, telling[id - 1]));
    window.Deliver(replies);
    ASSERT_TRUE(window.WaitForRows(75));
    expect_as_plain("first replies");
    if (font.IsOk()) {
        window.list->SetFont(font);
        EXPECT_FALSE(window.list->Nodes().Widths().Settled())
            << "a new font queues every text, measuring none at once";
        shown_font = font;
        expect_as_plain("font changed");
    }

    window.Deliver({Reply(5, 0, "x")});
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 4) == \"x\"", [&] { return window.list->GetItemText(0, 4) == "x"; }));
    expect_as_plain("the widest host name left");

    ASSERT_TRUE(EditTopLabel(window, "ffi AVAV To Wa ffl"));
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 0) == \"ffi AVAV To Wa ffl\"", [&] { return window.list->GetItemText(0, 0) == "ffi AVAV To Wa ffl"; }));
    // Columns are sized after replies: a new device's row on top, the label stays.
    window.Deliver({Reply(6, 0, "Ta")});
    ASSERT_TRUE(window.WaitForRows(76));
    ASSERT_EQ(window.list->GetItemText(1, 0), "ffi AVAV To Wa ffl");
    expect_as_plain("label edited");

    // The edited label names no device: activating it only empties the rows.
    test::DoubleClickAt(test::RowCenter(*window.list, 1));
    ASSERT_TRUE(window.WaitForRows(0));
    window.Deliver({Reply(7, 0, "ffi")});
    ASSERT_TRUE(window.WaitForRows(1));
    expect_as_plain("rows emptied, one new row");

    window.Deliver({Reply(2, 1, "office ffi ffl")});
    ASSERT_TRUE(window.WaitForRows(77));
    expect_as_plain("every row rebuilt");
}

INSTANTIATE_TEST_SUITE_P(Fonts, ColumnWidthTest,
                         testing::Values(FontCase{"ListFont", nullptr, wxFONTWEIGHT_NORMAL},
                                         FontCase{"Bold", "DejaVu Sans", wxFONTWEIGHT_BOLD},
                                         FontCase{"Condensed", "DejaVu Sans Condensed", wxFONTWEIGHT_NORMAL},
                                         FontCase{"SerifLigatures", "Nimbus Roman", wxFONTWEIGHT_NORMAL}),
                         test::CASE_NAME);

// A new theme may change the rows' font without the list being told: the
// columns follow when the system's change of look arrives, with no reply.
TEST_F(MainFrameTest, ColumnsFollowTheRowFontWhenTheLookChanges) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, 0, "office ffi ffl"), Reply(2, 0, "AVAWAV To Ty Wa")});
    ASSERT_TRUE(window.WaitForRows(2));
    ASSERT_TRUE(window.WaitForWidths());
    const auto before = window.Widths();

    const wxFont bigger(wxFontInfo(16).FaceName("DejaVu Sans").Bold());
    window.list->GetTargetWindow()->SetFont(bigger);
    wxSysColourChangedEvent look_changed;
    window.frame->GetEventHandler()->ProcessEvent(look_changed);
    ASSERT_TRUE(window.WaitForWidths());
    EXPECT_EQ(window.Widths(), PlainListWidths(ShownRows(window), bigger));
    EXPECT_GT(window.list->GetColumnWidth(4), before[4]);
}

struct LookChange {
    const char* name;
    std::function<std::unique_ptr<wxEvent>()> make;
};

class LookChangeTest : public MainFrameTest, public testing::WithParamInterface<LookChange> {};

// A change of look with no row has nothing to fit the columns to: before
// the first reply they keep their 100 pixels (not the 20 to 31 of empty
// columns), after activation emptied the rows the widths they had.
TEST_P(LookChangeTest, WithoutRowsTheColumnsKeepTheirWidths) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.list->GetEventHandler()->ProcessEvent(*GetParam().make());
    test::Settle();
    EXPECT_EQ(window.Widths(), (std::array<int, NODE_COLUMNS>{100, 100, 100, 100, 100})) << "before any reply";

    window.Deliver({Reply(1, 0, "office ffi ffl"), Reply(2, 0, "AVAWAV To Ty Wa")});
    ASSERT_TRUE(window.WaitForRows(2));
    ASSERT_TRUE(window.WaitForWidths());
    const auto fitted = window.Widths();
    test::DoubleClickAt(test::RowCenter(*window.list, 0));
    ASSERT_TRUE(window.WaitForRows(0));
    window.list->GetEventHandler()->ProcessEvent(*GetParam().make());
    ASSERT_TRUE(window.WaitForWidths());
    EXPECT_EQ(window.Widths(), fitted) << "after activation emptied the rows";
    CloseSetupWindows(window.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Events, LookChangeTest,
    testing::Values(LookChange{"Theme", [] { return std::make_unique<wxSysColourChangedEvent>(); }},
                    LookChange{"Resolution",
                               [] { return std::make_unique<wxDPIChangedEvent>(wxSize(96, 96), wxSize(192, 192)); }}),
    test::CASE_NAME);

// A set telegram stays on its device's segment: the setup window of a device
// whose latest reply came in on card 7 sends through card 7 only; its query
// at closing goes through every card.
TEST_F(MainFrameTest, TheSetTelegramGoesThroughTheCardOfTheDevicesLatestReply) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, 0, "first")}, 3);
    // The first device again, on card 7 (with the same settings: one sender
    // heard through two cards).
    window.Deliver({Reply(2, 0, "second"), Reply(1, 0, "first")}, 7);
    ASSERT_TRUE(window.WaitForRows(2));
    ASSERT_EQ(window.Column(4), (std::vector<wxString>{"first", "second"}));
    test::DoubleClickAt(test::RowCenter(*window.list, 0));
    test::SetupWindowDriver setup;
    ASSERT_TRUE(setup.Attach(test::FindSetupWindow(window.frame)));
    // Nothing changed: Yes by its own key.
    setup.OkAndAnswer(test::AnswerYesWhateverTheDefault());
    EXPECT_TRUE(setup.WaitClosed());
    EXPECT_EQ(window.SetThrough(), std::vector<unsigned>{7});
    EXPECT_EQ(window.Queries(), 2) << "the first search's, and the one at closing";
}

struct Gesture {
    const char* name;
    int key;        // 0: a double click
    int modifiers;
    bool activates;
};

class ActivationTest : public MainFrameTest, public testing::WithParamInterface<Gesture> {};

TEST_P(ActivationTest, OnlyDoubleClickEnterAndSpaceWithoutShiftOrCtrlOpenTheSetup) {
    const Gesture gesture = GetParam();
    SCOPED_TRACE(gesture.name);
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, 0, "first"), Reply(2, 0, "second")});
    ASSERT_TRUE(window.WaitForRows(2));
    test::ClickAt(test::RowCenter(*window.list, 1));
    ASSERT_TRUE(WaitFor("row 1 selected", [&] { return window.list->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
    test::Settle();
    EXPECT_EQ(window.list->GetItemCount(), 2) << "selecting alone does nothing";
    EXPECT_TRUE(SetupWindowTitles(window.frame).empty());

    if (gesture.key == 0) {
        test::DoubleClickAt(test::RowCenter(*window.list, 1));
    } else {
        test::PressKey(gesture.key, gesture.modifiers);
    }
    if (gesture.activates) {
        EXPECT_TRUE(window.WaitForRows(0)) << "activation empties the rows";
        EXPECT_TRUE(WaitFor("SetupWindowTitles(window.frame) == std::vector<wxString>{\"first\"}", [&] { return SetupWindowTitles(window.frame) == std::vector<wxString>{"first"}; }));
    } else {
        test::Settle(500ms);
        EXPECT_EQ(window.list->GetItemCount(), 2);
        EXPECT_TRUE(SetupWindowTitles(window.frame).empty());
    }
    CloseSetupWindows(window.frame);
}

INSTANTIATE_TEST_SUITE_P(Gestures, ActivationTest,
                         testing::Values(Gesture{"DoubleClick", 0, wxMOD_NONE, true},
                                         Gesture{"Enter", WXK_RETURN, wxMOD_NONE, true},
                                         Gesture{"Space", WXK_SPACE, wxMOD_NONE, true},
                                         Gesture{"ShiftEnter", WXK_RETURN, wxMOD_SHIFT, false},
                                         Gesture{"CtrlEnter", WXK_RETURN, wxMOD_CONTROL, false},
                                         Gesture{"ShiftSpace", WXK_SPACE, wxMOD_SHIFT, false}),
                         test::CASE_NAME);

// The keys a person presses first, with the focus in the list before any
// reply came: the top row is the current one, so no click or Tab is needed.
struct FirstKey {
    const char* name;
    int key;
    bool opens_setup;  // otherwise it selects the top row
};

// The list control or the window its rows are drawn in (the library reports
// either, depending on where the focus arrived).
bool ListHasFocus(const NodeListCtrl& list) {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && (focus == &list || focus == list.GetTargetWindow());
}

class FirstKeyTest : public MainFrameTest, public testing::WithParamInterface<FirstKey> {};

TEST_P(FirstKeyTest, RepliesAfterTheFocusMakeTheTopRowCurrentAndTheFirstKeyActsOnIt) {
    const FirstKey first = GetParam();
    Window window;
    auto* list = dynamic_cast<NodeListCtrl*>(window.list);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(WaitFor("ListHasFocus(*list)", [&] { return ListHasFocus(*list); })) << "the list has the focus";
    window.Deliver({Reply(1, 0, "oldest"), Reply(2, 0, "middle"), Reply(3, 0, "newest")});
    ASSERT_TRUE(window.WaitForRows(3));
    EXPECT_NE(list->GetItemState(0, wxLIST_STATE_FOCUSED), 0) << "the top row is current";
    EXPECT_EQ(list->GetSelectedItemCount(), 0) << "... but not selected";

    test::PressKey(first.key);
    if (first.opens_setup) {
        EXPECT_TRUE(WaitFor("SetupWindowTitles(window.frame) == std::vector<wxString>{\"newest\"}", [&] { return SetupWindowTitles(window.frame) == std::vector<wxString>{"newest"}; }));
        CloseSetupWindows(window.frame);
        return;
    }
    EXPECT_TRUE(WaitFor("row 0 selected", [&] { return list->GetItemState(0, wxLIST_STATE_SELECTED) != 0; }))
        << "the newest device, not the one below it";
    test::Settle();
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_TRUE(SetupWindowTitles(window.frame).empty());
    // From there the keys go on as usual: the next Down moves one row.
    test::PressKey(WXK_DOWN);
    EXPECT_TRUE(WaitFor("row 1 selected", [&] { return list->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstKeyTest,
                         testing::Values(FirstKey{"Down", WXK_DOWN, false}, FirstKey{"Up", WXK_UP, false},
                                         FirstKey{"Space", WXK_SPACE, false}, FirstKey{"Enter", WXK_RETURN, true}),
                         test::CASE_NAME);

TEST_F(MainFrameTest, RowsBackAfterEmptyingOrRebuildingHaveTheTopRowCurrentAgain) {
    Window window;
    auto* list = dynamic_cast<NodeListCtrl*>(window.list);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(WaitFor("ListHasFocus(*list)", [&] { return ListHasFocus(*list); }));
    window.Deliver({Reply(1, 0, "first"), Reply(2, 0, "second")});
    ASSERT_TRUE(window.WaitForRows(2));
    test::PressKey(WXK_RETURN);  // opens "second" and empties the rows
    ASSERT_TRUE(window.WaitForRows(0));
    CloseSetupWindows(window.frame);
    window.Deliver({Reply(3, 0, "third")});
    ASSERT_TRUE(window.WaitForRows(1));
    EXPECT_NE(list->GetItemState(0, wxLIST_STATE_FOCUSED), 0) << "after emptying";

    window.Deliver({Reply(1, 1, "first")});  // known: every row rebuilt
    ASSERT_TRUE(WaitFor("window.list->GetItemText(0, 4) == \"first\"", [&] { return window.list->GetItemText(0, 4) == "first"; }));
    EXPECT_NE(list->GetItemState(0, wxLIST_STATE_FOCUSED), 0) << "after a rebuild";
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    ASSERT_TRUE(WaitFor("ListHasFocus(*list)", [&] { return ListHasFocus(*list); })) << "focus back in the list";
    test::PressKey(WXK_DOWN);
    EXPECT_TRUE(WaitFor("row 0 selected", [&] { return list->GetItemState(0, wxLIST_STATE_SELECTED) != 0; }));
}

TEST_F(MainFrameTest, TheSelectedRowStaysWithItsDeviceWhenNewRowsGoOnTop) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1, 0, "first")});
    ASSERT_TRUE(window.WaitForRows(1));
    test::ClickAt(test::RowCenter(*window.list, 0));
    ASSERT_TRUE(WaitFor("row 0 selected", [&] { return window.list->GetItemState(0, wxLIST_STATE_SELECTED) != 0; }));
    window.Deliver({Reply(2, 0, "second"), Reply(3, 0, "third")});
    ASSERT_TRUE(window.WaitForRows(3));
    EXPECT_NE(window.list->GetItemState(2, wxLIST_STATE_SELECTED), 0);
    test::PressKey(WXK_RETURN);
    EXPECT_TRUE(WaitFor("SetupWindowTitles(window.frame) == std::vector<wxString>{\"first\"}", [&] { return SetupWindowTitles(window.frame) == std::vector<wxString>{"first"}; }));
    CloseSetupWindows(window.frame);
}

TEST_F(MainFrameTest, AfterActivationNewDevicesAloneReturnUntilAKnownOneRebuilds) {
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.Deliver({Reply(1), Reply(2), Reply(3), Reply(1, 1)});  // P Q R, then P again
    ASSERT_TRUE(window.WaitForRows(3));
    test::DoubleClickAt(test::RowCenter(*window.list, 0));
    ASSERT_TRUE(window.WaitForRows(0));
    CloseSetupWindows(window.frame);
    window.Deliver({Reply(4)});
    ASSERT_TRUE(window.WaitForRows(1));
    EXPECT_EQ(window.Column(0), std::vector<wxString>{MacText(4)});
    window.Deliver({Reply(3, 1)});
    ASSERT_TRUE(window.WaitForRows(4));
    EXPECT_EQ(window.Column(0), (std::vector<wxString>{MacText(3), MacText(4), MacText(1), MacText(2)}));
}

}  // namespace
}  // namespace plim
