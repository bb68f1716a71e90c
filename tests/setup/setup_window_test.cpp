// The setup window under X, driven with the mouse and keyboard; its sends go
// to a recording sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "tests/support/message_box_answer.h"
#include "tests/support/setup_driver.h"
#include "tests/support/gui_test.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/x_window.h"
#include "model/node_info.h"
#include "ui/property_frame.h"
#include "ui/update_question.h"

namespace plim {
namespace {

using test::ClickAt;
using test::PressKey;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using test::WaitFor;
using namespace std::chrono_literals;

// A reply whose configured IP (198.18.0.21) differs from the used one (.20).
TelegramBytes Reply(const std::string& host) {
    // Tests rely on the last octets 20 and 21 staying different: a check at IP_OFFSET expects 20
    // after an edit, while the window shows 21 and writes its edit at CONFIG_IP_OFFSET.
    return test::ReplyBytes({.tag = 0x2A,
                             .host = host,
                             .mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07},
                             .ip = {198, 18, 0, 20},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {198, 18, 0, 21}});
}

using Ipv4 = std::array<std::uint8_t, IPV4_SIZE>;
// Copies address.size() bytes without a bounds check, so the offset must leave that many bytes
// before the end of the telegram.
Ipv4 Address(const TelegramBytes& telegram, std::size_t offset) {
    Ipv4 address;
    std::copy_n(telegram.begin() + static_cast<std::ptrdiff_t>(offset), address.size(), address.begin());
    return address;
}

// The record is shared and const, so a test that needs other reply bytes must change them before
// the NodeInfo is built.
NodeRecord Node(const std::string& host) { return std::make_shared<const NodeInfo>(Reply(host)); }

// The names of the lines, as the list shows them while unchanged.
const char* const LINE_NAMES[] = {"MAC", "IP", "Mask", "Gate", "Host"};

using test::Middle;
using enum test::SetupLine;

class SetupWindow : public ::testing::Test {
protected:
    // Settings are reset before a window opens, because a closed setup window stores its placement
    // there and the next one reads it. The main window sits at (700, 600), clear of the setup
    // window's default place at (50, 50). If the assertion fails, GoogleTest skips the test body
    // but still runs TearDown.
    void SetUp() override {
        test::ResetSettings();
        m_main = new wxFrame(nullptr, wxID_ANY, "main window of the setup tests", wxPoint(700, 600), wxSize(300, 200));
        ASSERT_TRUE(test::ShowAndWait(*m_main.get()));
    }

    // Destroy on a top-level window deletes it later, from the event loop, hence the wait. The
    // senders given to a setup window capture this fixture, so that window has to be gone before
    // the fixture is.
    void TearDown() override {
        // Whatever is still open goes with the main window.
        if (m_main) m_main->Destroy();
        EXPECT_TRUE(WaitFor("the main window to be gone", [&] { return !m_main; }));
    }

    // What the window sends, a query as none.
    DeviceSender Recorder() {
        // push_back returns nothing, so the comma operator supplies the default SendResult as the
        // lambda's value. The first function stands for a query and the second for a set telegram,
        // whose bytes are copied into m_sent; the unsigned argument is ignored.
        return {[this] { return m_sent.push_back(std::nullopt), SendResult{}; },
                [this](const TelegramBytes& telegram, unsigned) { return m_sent.push_back(telegram), SendResult{}; }};
    }

    // Opens the window as the main window does and waits until it has the
    // focus, on its OK button.
    PropertyFrame* Open(NodeRecord node, SetupContext context = {}) {
        PropertyFrame* frame = OpenNodeSetup(m_main, std::move(node), Recorder(), std::move(context));
        EXPECT_TRUE(m_setup.Attach(frame)) << "the setup window did not get the focus on OK";
        m_frame = frame;
        return frame;
    }

    // From here to OkAndAnswer the helpers pass straight on to the driver, so they act on the
    // window that Open attached last.
    bool WaitClosed() { return m_setup.WaitClosed(); }
    wxTextCtrl* Field() const { return m_setup.Field(); }
    wxListCtrl* List() const { return m_setup.List(); }
    wxBitmapButton* Confirm() const { return m_setup.Confirm(); }
    wxBitmapButton* Revert() const { return m_setup.Revert(); }
    wxWindow* Ok() const { return m_setup.Ok(); }
    wxWindow* Cancel() const { return m_setup.Cancel(); }
    wxString LineValue(long line) const { return m_setup.LineValue(line); }
    void ClickLine(long line) { m_setup.ClickLine(line); }
    void TypeIntoField(const char* text) { m_setup.TypeIntoField(text); }
    // The keys go to the question that follows OK. Pass shown to get the box's texts and width
    // back; null means the test does not need them.
    void OkAndAnswer(std::vector<test::Keystroke> keys, test::MessageBoxAnswer::Shown* shown = nullptr) {
        m_setup.OkAndAnswer(std::move(keys), shown);
    }

    // The size is asserted first so that m_sent[0] exists. A failed ASSERT leaves this helper, not
    // the test that called it.
    void ExpectOnlyQuery() {
        ASSERT_EQ(m_sent.size(), 1u);
        EXPECT_FALSE(m_sent[0].has_value()) << "a set telegram went out";
    }

    // The set telegram followed by the query; the set telegram's bytes.
    TelegramBytes SetTelegramThenQuery() {
        // The size is tested again by hand because EXPECT_EQ goes on after a failure and ASSERT_EQ
        // cannot be used in a function that returns a value. With a lone query in m_sent, for
        // instance, both failures are reported and a default telegram comes back.
        EXPECT_EQ(m_sent.size(), 2u);
        if (m_sent.size() != 2 || !m_sent[0].has_value()) {
            ADD_FAILURE() << "no set telegram first";
            return {};
        }
        EXPECT_FALSE(m_sent[1].has_value()) << "the second send is not a query";
        return *m_sent[0];
    }

    // Weak references become null when wxWidgets deletes the window, which is what the waits for a
    // closed window test.
    wxWeakRef<wxFrame> m_main;
    test::SetupWindowDriver m_setup;
    wxWeakRef<PropertyFrame> m_frame;
    // Sends in the order they happened: nullopt is a query, a value is the bytes of a set
    // telegram.
    std::vector<std::optional<TelegramBytes>> m_sent;
};

TEST_F(SetupWindow, StartsWithNothingSelectedAndTheFieldEmptyAndDisabled) {
    Open(Node("board-1"));
    EXPECT_EQ(List()->GetItemCount(), 5);
    for (long line = 0; line < 5; ++line) EXPECT_EQ(List()->GetItemText(line, 0), LINE_NAMES[line]);
    EXPECT_EQ(LineValue(MAC_LINE), "02:00:00:00:00:07");
    EXPECT_EQ(LineValue(IP_LINE), "198.18.0.21") << "IP shows the configured address, not the used one";
    EXPECT_EQ(LineValue(MASK_LINE), "255.255.255.0");
    EXPECT_EQ(LineValue(GATE_LINE), "198.18.0.1");
    EXPECT_EQ(LineValue(HOST_LINE), "board-1");
    EXPECT_EQ(List()->GetSelectedItemCount(), 0);
    EXPECT_TRUE(Field()->IsEmpty());
    EXPECT_FALSE(Field()->IsEnabled());
    EXPECT_TRUE(List()->GetFont().IsFixedWidth());
    EXPECT_EQ(wxWindow::FindFocus(), Ok());
}

TEST_F(SetupWindow, OkYesSendsTheSetTelegramThenOneQuery) {
    NodeRecord node = Node("board-1");
    const TelegramBytes stored = node->telegram;
    Open(std::move(node));  // the window alone keeps the record now
    OkAndAnswer(test::AnswerYesWhateverTheDefault());
    TelegramBytes expected = stored;
    expected[TYPE_OFFSET] = TELE_SET;
    EXPECT_EQ(SetTelegramThenQuery(), expected);
}

TEST_F(SetupWindow, OkNoSendsOnlyTheQuery) {
    Open(Node("board-1"));
    OkAndAnswer(test::AnswerNo());
    ExpectOnlyQuery();
}

// Escape here answers the question that OK brings up, after an edit that would otherwise be sent.
// It counts as No, and the window still closes with its query.
TEST_F(SetupWindow, OkEscapeIsNoConsent) {
    Open(Node("board-1"));
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    OkAndAnswer({{WXK_ESCAPE, wxMOD_NONE}});
    ExpectOnlyQuery();
}

// The text is still uncommitted in the field when Cancel is clicked, and no question is asked
// about it.
TEST_F(SetupWindow, CancelSendsOnlyTheQueryAndDropsTypedText) {
    Open(Node("board-1"));
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    ClickAt(Middle(*Cancel()));
    ASSERT_TRUE(WaitClosed());
    ExpectOnlyQuery();
}

TEST_F(SetupWindow, CloseBoxSendsOnlyTheQuery) {
    // The host name becomes the window title, and wmctrl -F matches that title exactly. The name
    // therefore has to differ from those of other open windows.
    Open(Node("closed-by-box"));
    // What the window manager does for a click on the close box.
    ASSERT_EQ(std::system("wmctrl -F -c closed-by-box"), 0);
    ASSERT_TRUE(WaitClosed());
    ExpectOnlyQuery();
}

TEST_F(SetupWindow, AltF4SendsOnlyTheQuery) {
    Open(Node("board-1"));
    PressKey(WXK_F4, wxMOD_ALT);
    ASSERT_TRUE(WaitClosed());
    ExpectOnlyQuery();
}

// Unlike OkEscapeIsNoConsent, the key goes to the setup window itself while an edit is pending in
// the field, so no question appears.
TEST_F(SetupWindow, EscapeActsAsCancel) {
    Open(Node("board-1"));
    ClickLine(MASK_LINE);
    TypeIntoField("255.0.0.0");
    PressKey(WXK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
    ExpectOnlyQuery();
}

TEST_F(SetupWindow, ReturnOnTheFirstFocusIsOk) {
    Open(Node("board-1"));
    test::MessageBoxAnswer answer(test::AnswerYesWhateverTheDefault());
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(answer.ShownBoxes().size(), 1u);
    EXPECT_EQ(SetTelegramThenQuery()[TYPE_OFFSET], TELE_SET);
}

// A Return held down since before a window opened presses nothing there
// while the system repeats it; released, the next Return acts. Held longer
// than the X server's repeat delay, so that it repeats as a held key does
// on a desktop (the repeats are counted, so that the test cannot pass
// without any).
class ReturnsCounted : public wxEventFilter {
public:
    ReturnsCounted() { wxEvtHandler::AddFilter(this); }
    ~ReturnsCounted() override { wxEvtHandler::RemoveFilter(this); }
    ReturnsCounted(const ReturnsCounted&) = delete;
    ReturnsCounted& operator=(const ReturnsCounted&) = delete;
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_CHAR_HOOK && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_RETURN) {
            ++presses;
        }
        return Event_Skip;
    }
    int presses = 0;
};

constexpr auto LONGER_THAN_THE_REPEAT_DELAY = 1500ms;

// The setup window opened while Return is held (as by the Return on the
// list), its OK focused:
TEST_F(SetupWindow, AReturnHeldSinceItOpenedPressesNothingUntilReleased) {
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_RETURN);
    Open(Node("board-1"));
    test::MessageBoxAnswer answer(test::AnswerNo());
    {
        const ReturnsCounted held;  // after the window's own guard, so that it sees every press
        const auto until = std::chrono::steady_clock::now() + LONGER_THAN_THE_REPEAT_DELAY;
        while (std::chrono::steady_clock::now() < until) test::Settle(20ms);
        keys.KeyUp(WXK_RETURN);
        test::Settle();
        ASSERT_GE(held.presses, 2) << "the held key did not repeat";
    }
    EXPECT_TRUE(m_frame) << "the held Return closed the window";
    EXPECT_TRUE(answer.ShownBoxes().empty()) << "the held Return pressed OK";
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(answer.ShownBoxes().size(), 1u) << "a fresh Return pressed OK";
    ExpectOnlyQuery();
}

// ... and "Update?" opened by a click on OK while Return is held, Yes its
// default: the repeats press nothing, Alt+N after the release answers No.
TEST_F(SetupWindow, AReturnHeldSinceUpdateOpenedPressesNotYes) {
    Open(Node("board-1"));
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    ClickLine(MASK_LINE);
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_RETURN);
    test::Settle();
    using K = test::Keystroke;
    // Held on while the question is open, then released.
    test::MessageBoxAnswer answer({K{WXK_RETURN, wxMOD_NONE, K::DOWN, LONGER_THAN_THE_REPEAT_DELAY},
                                   K{WXK_RETURN, wxMOD_NONE, K::UP}, K{'n', wxMOD_ALT}});
    // Counted from when the question shows, after its own guard.
    class CountedInTheQuestion : public wxModalDialogHook {
    public:
        CountedInTheQuestion() { Register(); }
        ~CountedInTheQuestion() override { Unregister(); }
        CountedInTheQuestion(const CountedInTheQuestion&) = delete;
        CountedInTheQuestion& operator=(const CountedInTheQuestion&) = delete;
        int Enter(wxDialog*) override {
            counted.emplace();
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {
            presses = counted ? counted->presses : 0;
            counted.reset();
        }
        std::optional<ReturnsCounted> counted;
        int presses = 0;
    } held;
    ClickAt(Middle(*Ok()));
    ASSERT_TRUE(WaitClosed());
    ASSERT_GE(held.presses, 2) << "the held key did not repeat";
    ASSERT_EQ(answer.ShownBoxes().size(), 1u);
    EXPECT_EQ(answer.ShownBoxes()[0].default_answer, wxID_YES);
    ExpectOnlyQuery();
}

// Return, Return, Return from the list must not send what the device has
// already: with nothing changed, Return in "Update?" is No. With a change
// Return is Yes, as the user changed something to send it.
struct DefaultAnswerCase {
    const char* name;
    const char* host;  // typed into the Host line; none: nothing changed
    int default_answer;
    bool sent;
};

class SetupWindowDefault : public SetupWindow, public ::testing::WithParamInterface<DefaultAnswerCase> {};

TEST_P(SetupWindowDefault, ReturnInUpdateIsNoWhenNothingChanges) {
    const DefaultAnswerCase& c = GetParam();
    Open(Node("board-1"));
    if (c.host != nullptr) {
        ClickLine(HOST_LINE);
        TypeIntoField(c.host);
        ClickAt(Middle(*Confirm()));
        ASSERT_TRUE(WaitFor("the host committed", [&] { return LineValue(HOST_LINE) == c.host; }));
    }
    test::MessageBoxAnswer answer(test::AnswerYes());  // Return
    if (c.host == nullptr) {
        PressKey(WXK_RETURN);  // on OK, focused since the window opened
    } else {
        ClickAt(Middle(*Ok()));
    }
    ASSERT_TRUE(WaitClosed());
    ASSERT_EQ(answer.ShownBoxes().size(), 1u);
    EXPECT_EQ(answer.ShownBoxes()[0].default_answer, c.default_answer);
    if (c.sent) {
        EXPECT_EQ(DiscoveryTelegram(SetTelegramThenQuery()).Host(), c.host);
    } else {
        ExpectOnlyQuery();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupWindowDefault,
                         ::testing::Values(DefaultAnswerCase{"NothingChanged", nullptr, wxID_NO, false},
                                           DefaultAnswerCase{"HostChanged", "renamed", wxID_YES, true}),
                         test::CASE_NAME);

// Neither Enter nor the tick is used, so the typed gateway reaches the telegram because OK commits
// the field before it reads the lines.
TEST_F(SetupWindow, ValueTypedAndConfirmedWithOkAloneIsSent) {
    Open(Node("board-1"));
    ClickLine(GATE_LINE);
    EXPECT_EQ(Field()->GetValue(), "198.18.0.1");
    TypeIntoField("198.18.0.254");
    OkAndAnswer(test::AnswerYes());
    const TelegramBytes sent = SetTelegramThenQuery();
    EXPECT_EQ(Address(sent, GATE_OFFSET), (Ipv4{198, 18, 0, 254}));
}

TEST_F(SetupWindow, ValueTypedAndRevertedWithTheCrossIsNotSent) {
    NodeRecord node = Node("board-1");
    const TelegramBytes stored = node->telegram;
    Open(std::move(node));
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    ClickAt(Middle(*Revert()));
    ASSERT_TRUE(WaitFor("Field()->GetValue() == \"board-1\"", [&] { return Field()->GetValue() == "board-1"; }));
    EXPECT_EQ(LineValue(HOST_LINE), "board-1");
    OkAndAnswer(test::AnswerYesWhateverTheDefault());
    TelegramBytes expected = stored;
    expected[TYPE_OFFSET] = TELE_SET;
    EXPECT_EQ(SetTelegramThenQuery(), expected);
}

TEST_F(SetupWindow, SelectingAnotherLineCommitsTheField) {
    Open(Node("board-1"));
    ClickLine(MASK_LINE);
    TypeIntoField("255.255.0.0");
    // Typing alone leaves the list as it was; the new mask appears there after the click on the
    // gateway line.
    EXPECT_EQ(LineValue(MASK_LINE), "255.255.255.0") << "committed before selecting another line";
    ClickLine(GATE_LINE);
    EXPECT_EQ(LineValue(MASK_LINE), "255.255.0.0");
    EXPECT_EQ(Field()->GetValue(), "198.18.0.1");
    // Back on the mask the field shows the committed text.
    ClickLine(MASK_LINE);
    EXPECT_EQ(Field()->GetValue(), "255.255.0.0");
}

// Before OK the user sees which lines will change: their names marked (and
// so read out to a screen reader, which reads the cells), their values
// bold; a line typed back to what the device reported is plain again.
TEST_F(SetupWindow, ChangedLinesAreMarkedUntilTheyHoldTheReportedValueAgain) {
    Open(Node("board-1"));
    const auto marked = [&] {
        std::vector<long> lines;
        for (long line = 0; line < 5; ++line) {
            const bool named = List()->GetItemText(line, 0) == wxString(LINE_NAMES[line]) + " (changed)";
            const wxFont font = List()->GetItemFont(line);  // none of its own until a change
            const bool bold = font.IsOk() && font.GetWeight() == wxFONTWEIGHT_BOLD;
            EXPECT_EQ(named, bold) << LINE_NAMES[line];
            if (named) lines.push_back(line);
        }
        return lines;
    };
    EXPECT_EQ(marked(), std::vector<long>{});
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    EXPECT_EQ(marked(), std::vector<long>{}) << "typed, not committed yet";
    ClickLine(MASK_LINE);
    EXPECT_EQ(marked(), std::vector<long>{HOST_LINE});
    TypeIntoField("255.255.0.0");
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor("the mask committed", [&] { return LineValue(MASK_LINE) == "255.255.0.0"; }));
    EXPECT_EQ(marked(), (std::vector<long>{MASK_LINE, HOST_LINE}));
    TypeIntoField("255.255.255.0");  // as reported
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor("the mask committed", [&] { return LineValue(MASK_LINE) == "255.255.255.0"; }));
    EXPECT_EQ(marked(), std::vector<long>{HOST_LINE});
    // The names' column was wide enough for the marks from the start.
    EXPECT_GE(List()->GetColumnWidth(0), List()->GetTextExtent("Host (changed)").x);
    EXPECT_LE(List()->GetColumnWidth(0) + List()->GetColumnWidth(1), List()->GetClientSize().x + 1);
}

// Return acts as OK when the OK button has the focus, but in the field it must only commit. The
// bad address shows that committing does not check the text. It has to be corrected before OK,
// which would refuse it and send nothing.
TEST_F(SetupWindow, EnterInTheFieldAndTheTickCommitWithoutClosing) {
    Open(Node("board-1"));
    ClickLine(HOST_LINE);
    TypeIntoField("  spaced  ");  // taken as typed, not trimmed
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor("LineValue(HOST_LINE) == \" spaced \"", [&] { return LineValue(HOST_LINE) == "  spaced  "; }));
    ClickLine(IP_LINE);
    TypeIntoField("not an address");  // any text is committed; OK checks it
    ClickAt(Middle(*Confirm()));
    ASSERT_TRUE(WaitFor("LineValue(IP_LINE) == \"not an address\"", [&] { return LineValue(IP_LINE) == "not an address"; }));
    // The checks below are for things that must not happen, so there is no condition to wait for.
    // The pause gives a wrongly triggered close or send time to show up.
    test::Settle(300ms);
    EXPECT_TRUE(m_frame) << "Enter in the field closed the window";
    EXPECT_TRUE(m_sent.empty());
    TypeIntoField("198.18.0.99");
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor("LineValue(IP_LINE) == \"198.18.0.99\"", [&] { return LineValue(IP_LINE) == "198.18.0.99"; }));
    // Both go out as typed; the used address stays.
    OkAndAnswer(test::AnswerYes());
    const DiscoveryTelegram sent(SetTelegramThenQuery());
    EXPECT_EQ(sent.Host(), "  spaced  ");
    EXPECT_EQ(Address(sent.Bytes(), CONFIG_IP_OFFSET), (Ipv4{198, 18, 0, 99}));
    EXPECT_EQ(Address(sent.Bytes(), IP_OFFSET), (Ipv4{198, 18, 0, 20}));
}

// Moving the selection by key has to commit the field just as a click does. Key presses take
// effect through the event loop, so the test waits for focus or selection before it reads a value.
TEST_F(SetupWindow, UpAndDownMoveTheSelectionAndCommit) {
    Open(Node("board-1"));
    ClickLine(MASK_LINE);
    TypeIntoField("255.255.0.0");
    // Tab from the field to the list, then Down to the gateway.
    PressKey(WXK_TAB);
    ASSERT_TRUE(WaitFor("the focus on List()", [&] { return wxWindow::FindFocus() == List(); }));
    PressKey(WXK_DOWN);
    ASSERT_TRUE(WaitFor("List()->GetItemState(GATE_LINE, wxLIST_STATE_SELECTED) != 0", [&] { return List()->GetItemState(GATE_LINE, wxLIST_STATE_SELECTED) != 0; }));
    EXPECT_EQ(LineValue(MASK_LINE), "255.255.0.0");
    EXPECT_EQ(Field()->GetValue(), "198.18.0.1");
    // Two steps from the gateway: first to the mask, then to the IP line, whose configured address
    // the field must show.
    PressKey(WXK_UP);
    PressKey(WXK_UP);
    ASSERT_TRUE(WaitFor("List()->GetItemState(IP_LINE, wxLIST_STATE_SELECTED) != 0", [&] { return List()->GetItemState(IP_LINE, wxLIST_STATE_SELECTED) != 0; }));
    EXPECT_EQ(Field()->GetValue(), "198.18.0.21");
}

TEST_F(SetupWindow, KeyboardAloneSelectsTheFirstLineFromNothingSelected) {
    Open(Node("board-1"));
    // From OK, Shift+Tab reaches the list (the field before it is still disabled).
    PressKey(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor("the focus on List()", [&] { return wxWindow::FindFocus() == List(); }));
    PressKey(WXK_DOWN);
    ASSERT_TRUE(WaitFor("List()->GetSelectedItemCount() == 1", [&] { return List()->GetSelectedItemCount() == 1; }));
    // Starting from -1 the search covers the whole list and returns the first selected row, or -1
    // if there is none, which would not match MAC_LINE.
    const long selected = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(Field()->IsEnabled());
    EXPECT_EQ(selected, MAC_LINE);
    EXPECT_EQ(Field()->GetValue(), "02:00:00:00:00:07");
}

// The field is disabled until a line is selected, and Tab skips disabled controls, so a line is
// clicked first. The walk starts on the tick and ends there too, which shows that Tab wraps round
// from Cancel.
TEST_F(SetupWindow, TabFollowsTheLayoutFromTopToBottom) {
    Open(Node("board-1"));
    ClickLine(MAC_LINE);  // enables the field
    ClickAt(Middle(*Confirm()));
    ASSERT_TRUE(WaitFor("the focus on Confirm()", [&] { return wxWindow::FindFocus() == Confirm(); }));
    const std::vector<wxWindow*> order = {Revert(), Field(), List(), Ok(), Cancel(), Confirm()};
    for (wxWindow* next : order) {
        PressKey(WXK_TAB);
        // EXPECT rather than ASSERT, so one missed stop is reported and the walk goes on to the
        // next control.
        EXPECT_TRUE(WaitFor("the focus on next", [&] { return wxWindow::FindFocus() == next; })) << "Tab missed " << next->GetName();
    }
}

// A text that is not well formed, typed into one line, is refused at OK:
// a message names the line, shows the text and says what is expected;
// nothing goes out, and the window stays open on that line. Corrected, the
// very value typed goes out.
struct Correction {
    // cppcheck-suppress unusedStructMember ; it names the case (see INSTANTIATE_TEST_SUITE_P)
    const char* name;
    test::SetupLine line;
    wxString wrong;                              // typed first
    // UTF-8 bytes, converted with FromUTF8 where they are compared; a case may therefore quote a
    // character outside ASCII.
    const char* expected_part;                   // in what the message says is expected
    wxString right;                              // typed then
    std::function<void(TelegramBytes&)> expect;  // the set telegram's changes beyond type 2
};

// Adds the parameter to the plain fixture, so these cases use the same window, recorder and
// helpers as the tests above.
class SetupWindowCorrection : public SetupWindow, public ::testing::WithParamInterface<Correction> {
protected:
    // Keys for plain ASCII, the clipboard for anything else.
    void Enter(const wxString& text) {
        // An empty text counts as ASCII and goes through TypeIntoField, which then just clears the
        // field. The cases with an empty IP and an empty gateway depend on this.
        if (text.IsAscii()) {
            TypeIntoField(text.utf8_string().c_str());
        } else {
            m_setup.PasteIntoField(text);
        }
    }
};

// Overwrites from the offset on and leaves all later bytes alone. The values must fit inside the
// telegram, and a text shorter than the old one needs zeros after it or the old tail stays.
void PutBytes(TelegramBytes& bytes, std::size_t offset, std::vector<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST_P(SetupWindowCorrection, RefusesTheWrongTextThenSendsTheRightOne) {
    const Correction& c = GetParam();
    NodeRecord node = Node("board-1");
    const TelegramBytes stored = node->telegram;
    Open(std::move(node));
    ClickLine(c.line);
    Enter(c.wrong);
    // Committed by moving on: the check waits for OK.
    ClickLine(c.line == HOST_LINE ? MAC_LINE : HOST_LINE);
    EXPECT_EQ(LineValue(c.line), c.wrong);

    test::MessageBoxAnswer::Shown problem;
    m_setup.OkAndDismissProblem(&problem);
    EXPECT_TRUE(m_sent.empty()) << "something was sent";
    const wxString name = LINE_NAMES[c.line];
    EXPECT_EQ(List()->GetItemText(c.line, 0), name + " (changed)");
    EXPECT_TRUE(problem.message.StartsWith(name + ": \"" + c.wrong + "\"")) << problem.message;
    EXPECT_NE(problem.details.Find(wxString::FromUTF8(c.expected_part)), wxNOT_FOUND) << problem.details;
    EXPECT_NE(problem.details.Find("Nothing has been sent"), wxNOT_FOUND) << problem.details;
    EXPECT_EQ(List()->GetSelectedItemCount(), 1);
    EXPECT_NE(List()->GetItemState(c.line, wxLIST_STATE_SELECTED), 0) << "the wrong line is not selected";
    EXPECT_EQ(Field()->GetValue(), c.wrong);

    Enter(c.right);
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerYes(), &question);
    TelegramBytes expected = stored;
    expected[TYPE_OFFSET] = TELE_SET;
    c.expect(expected);
    EXPECT_EQ(SetTelegramThenQuery(), expected);
    EXPECT_TRUE(question.details.StartsWith(name + ": ")) << question.details;
}

// Each case gives a refused text, a part of the explanation, an accepted text for the same line
// and the bytes that result. An empty gateway is accepted and becomes four zero bytes, whereas an
// empty IP is refused and zero must be typed out. The host literal is split before "d" because a
// hex escape would take that letter in as another digit.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetupWindowCorrection,
    ::testing::Values(
        Correction{"MacWithABadDigit", MAC_LINE, "00:11:22:33:44:GG", "six pairs of hex digits", "02:00:00:00:00:0a",
                   [](TelegramBytes& b) { PutBytes(b, MAC_OFFSET, {0x02, 0, 0, 0, 0, 0x0A}); }},
        Correction{"MacWithThreeParts", MAC_LINE, "02:00:00", "six pairs of hex digits", "12:34:56:78:9A:BC",
                   [](TelegramBytes& b) { PutBytes(b, MAC_OFFSET, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}); }},
        Correction{"IpAbove255", IP_LINE, "192.168.1.300", "four numbers 0-255", "192.168.1.30",
                   [](TelegramBytes& b) { PutBytes(b, CONFIG_IP_OFFSET, {192, 168, 1, 30}); }},
        Correction{"IpEmptyThenExplicitZero", IP_LINE, "", "four numbers 0-255", "0.0.0.0",
                   [](TelegramBytes& b) { PutBytes(b, CONFIG_IP_OFFSET, {0, 0, 0, 0}); }},
        Correction{"MaskWithATrailingBlank", MASK_LINE, "255.255.255.0 ", "without blanks", "255.255.254.0",
                   [](TelegramBytes& b) { PutBytes(b, MASK_OFFSET, {255, 255, 254, 0}); }},
        Correction{"MaskNotContiguous", MASK_LINE, "255.255.0.255", "one bits all come before its zero bits",
                   "255.255.0.0", [](TelegramBytes& b) { PutBytes(b, MASK_OFFSET, {255, 255, 0, 0}); }},
        Correction{"GateWithThreeNumbersThenEmpty", GATE_LINE, "198.18.0", "or nothing for no gateway", "",
                   [](TelegramBytes& b) { PutBytes(b, GATE_OFFSET, {0, 0, 0, 0}); }},
        Correction{"HostOfSixteenCharacters", HOST_LINE, "sixteen-chars-ab", "at most 15 characters, not 16",
                   "fifteen-chars-a",
                   [](TelegramBytes& b) {
                       // The whole host field is cleared first, so what follows the 15 characters
                       // is zero whatever name was stored before.
                       PutBytes(b, HOST_OFFSET, std::vector<std::uint8_t>(HOST_SIZE, 0));
                       PutBytes(b, HOST_OFFSET, {'f', 'i', 'f', 't', 'e', 'e', 'n', '-', 'c', 'h', 'a', 'r', 's', '-', 'a'});
                   }},
        Correction{"HostBeyondLatinOne", HOST_LINE, wxString::FromUTF8("\xC5\x81\xC3\xB3" "d\xC5\xBA"),
                   "\"\xC5\x81\" (U+0141) is not one", wxString::FromUTF8("M\xC3\xBCller"),
                   [](TelegramBytes& b) {
                       // "board-1" has seven bytes and the new name six, so without the clearing
                       // its "1" would be left at the end. The host holds one Latin-1 byte per
                       // character: U+00FC is typed as two UTF-8 bytes but sent as the single byte
                       // 0xFC.
                       PutBytes(b, HOST_OFFSET, std::vector<std::uint8_t>(HOST_SIZE, 0));
                       PutBytes(b, HOST_OFFSET, {'M', 0xFC, 'l', 'l', 'e', 'r'});
                   }}),
    test::CASE_NAME);

// Only what the user changed is checked: a device that reports a mask no
// one could type keeps it when only its name changes.
TEST_F(SetupWindow, UnchangedLinesAreNotCheckedAndGoBackAsReported) {
    TelegramBytes reply = Reply("odd-mask");
    PutBytes(reply, MASK_OFFSET, {255, 0, 255, 0});
    Open(std::make_shared<const NodeInfo>(reply));
    // Selecting the line and leaving it commits the same text again, which must not count as a
    // change.
    ClickLine(MASK_LINE);  // looked at, not changed
    ClickLine(HOST_LINE);
    TypeIntoField("renamed");
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerYes(), &question);
    TelegramBytes expected = reply;
    expected[TYPE_OFFSET] = TELE_SET;
    // "renamed" is one byte shorter than "odd-mask", so the final 0 replaces the leftover "k".
    PutBytes(expected, HOST_OFFSET, {'r', 'e', 'n', 'a', 'm', 'e', 'd', 0});
    EXPECT_EQ(SetTelegramThenQuery(), expected);
    // The mask must not be listed, since its text is as reported. Host names are quoted in the
    // question; the addresses in the next test are not.
    EXPECT_EQ(question.details, wxString::FromUTF8("Host: \"odd-mask\" \xE2\x86\x92 \"renamed\""));
}

// "Update?" says what will change, one line each, old and new.
TEST_F(SetupWindow, UpdateQuestionListsEachChangeAndFitsItsTitle) {
    Open(Node("board-1"));
    ClickLine(IP_LINE);
    TypeIntoField("198.18.0.99");
    ClickLine(GATE_LINE);
    TypeIntoField("");
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerNo(), &question);
    ExpectOnlyQuery();
    EXPECT_EQ(question.details, wxString::FromUTF8("IP: 198.18.0.21 \xE2\x86\x92 198.18.0.99\n"
                                                   "Gate: 198.18.0.1 \xE2\x86\x92 0.0.0.0"));
    // The bare message box was about 150 pixels wide, too narrow for the
    // title beside the window manager's buttons.
    EXPECT_GE(question.width, 300) << "the box is narrower than its title needs";
}

TEST_F(SetupWindow, UpdateQuestionWithoutChangesSaysSo) {
    Open(Node("board-1"));
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerNo(), &question);
    ExpectOnlyQuery();
    EXPECT_EQ(question.details, "Nothing changes: the device gets the values it reported.");
    EXPECT_TRUE(question.warnings.empty()) << question.warnings;
}

// "Update?" says which device it is about: rows move while replies come,
// and the window may be one of several open. The host name as it leaves
// the program everywhere: control characters as their symbols.
struct NamedDevice {
    const char* name;
    std::string host;
    const char* question;  // UTF-8
};

class UpdateQuestionName : public SetupWindow, public ::testing::WithParamInterface<NamedDevice> {};

TEST_P(UpdateQuestionName, NamesTheDeviceByMacAndHost) {
    Open(Node(GetParam().host));
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerNo(), &question);
    EXPECT_EQ(question.message, wxString::FromUTF8(GetParam().question));
    ExpectOnlyQuery();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UpdateQuestionName,
    ::testing::Values(NamedDevice{"Plain", "board-1", "Update 02:00:00:00:00:07 (board-1)?"},
                      NamedDevice{"NoHostName", "", "Update 02:00:00:00:00:07?"},
                      NamedDevice{"LatinOne", "caf\xE9", "Update 02:00:00:00:00:07 (caf\xC3\xA9)?"},
                      NamedDevice{"ControlCharacters", "x\n\x1B[2J\x9B", "Update 02:00:00:00:00:07 (x\xE2\x90\x8A\xE2\x90\x9B[2J\xEF\xBF\xBD)?"}),
    test::CASE_NAME);

// "Update?" warns of what the checks of a change find, in their words, and
// still sends on Yes: the user may mean it. The device answered on eth0
// (198.18.0.1/24); another listed device uses 198.18.0.30.
struct ChangeWarning {
    const char* name;
    test::SetupLine line;
    const char* typed;
    const char* warnings;  // one a line
};

class SetupWindowWarning : public SetupWindow, public ::testing::WithParamInterface<ChangeWarning> {};

TEST_P(SetupWindowWarning, UpdateWarnsAndYesStillSends) {
    const ChangeWarning& c = GetParam();
    const auto device = std::make_shared<const NodeInfo>(Reply("board-1"), 2);
    const auto other = std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "other",
                                                                           .mac = {0x02, 0, 0, 0, 0, 0x08},
                                                                           .ip = {198, 18, 0, 30},
                                                                           .mask = {255, 255, 255, 0},
                                                                           .config_ip = {198, 18, 0, 30}}),
                                                        2);
    SetupContext context;
    context.listed = [device, other] { return std::vector<NodeRecord>{device, other}; };
    context.cards = [] {
        return std::vector<InterfaceAddress>{{"eth0", 2, true, true, true, false, ReadStrictIp("198.18.0.1").value(),
                                              ReadStrictIp("255.255.255.0").value()}};
    };
    Open(device, context);
    ClickLine(c.line);
    TypeIntoField(c.typed);
    test::MessageBoxAnswer::Shown question;
    OkAndAnswer(test::AnswerYes(), &question);
    EXPECT_EQ(question.warnings, wxString::FromUTF8(c.warnings));
    EXPECT_EQ(question.default_answer, wxID_YES);
    EXPECT_EQ(SetTelegramThenQuery()[TYPE_OFFSET], TELE_SET) << "warned of, and sent all the same";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SetupWindowWarning,
    ::testing::Values(
        ChangeWarning{"NothingToWarnOf", IP_LINE, "198.18.0.99", ""},
        ChangeWarning{"AddressInUse", IP_LINE, "198.18.0.30", "198.18.0.30 is in use by 02:00:00:00:00:08 (other)"},
        ChangeWarning{"GatewayOutsideTheSubnet", GATE_LINE, "10.0.0.1",
                      "the gateway 10.0.0.1 is outside the subnet 198.18.0.0/24"},
        ChangeWarning{"OutsideTheCardsSubnets", IP_LINE, "198.19.5.5",
                      "the gateway 198.18.0.1 is outside the subnet 198.19.5.0/24\n"
                      "198.19.5.5 is outside the subnets of eth0, the card the device answered on: it will not be "
                      "reachable from here"},
        ChangeWarning{"TheSubnetsNetworkAddress", IP_LINE, "198.18.0.0", "198.18.0.0 is the network address of 198.18.0.0/24"}),
    test::CASE_NAME);

// The parameter holds the raw host bytes of the reply, which need not be valid UTF-8.
class SetupWindowTitle : public SetupWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(SetupWindowTitle, IsTheHostName) {
    PropertyFrame* frame = Open(Node(GetParam()));
    // Host bytes are shown as Latin-1 characters.
    wxString expected;
    // Reading the bytes as unsigned char keeps 0xE9 at 233. As a signed char it would be negative
    // and turn into a huge code point.
    for (const unsigned char byte : GetParam()) expected += wxUniChar(static_cast<unsigned>(byte));
    EXPECT_EQ(frame->GetTitle(), expected);
}

// Covers an empty name, a byte above ASCII, and a name that fills all 16 bytes and so leaves no
// room for a closing zero.
INSTANTIATE_TEST_SUITE_P(Hosts, SetupWindowTitle,
                         ::testing::Values(std::string("board-7"), std::string(""), std::string("caf\xE9"),
                                           std::string("sixteen-chars-16")));

// The first setup window, or one whose stored place no display shows,
// opens over the main window, in its middle, at the default size; once
// closed, its placement is stored and the next one opens there.
struct FirstPlacement {
    const char* name;
    std::vector<std::pair<const char*, long>> stored;  // "/PropertyFrame" keys written before
};

class SetupWindowFirstPlacement : public SetupWindow, public ::testing::WithParamInterface<FirstPlacement> {};

TEST_P(SetupWindowFirstPlacement, IsInTheMiddleOfTheMainWindow) {
    for (const auto& [key, value] : GetParam().stored) wxConfigBase::Get()->Write(wxString("/PropertyFrame/") + key, value);
    PropertyFrame* frame = Open(Node("board-1"));
    EXPECT_TRUE(WaitFor("frame->GetClientSize() == wxSize(350, 200)", [&] { return frame->GetClientSize() == wxSize(350, 200); }))
        << frame->GetClientSize().x << "x" << frame->GetClientSize().y;
    // Both framed alike by the window manager, their middles coincide. The
    // library centres with its guess of the frame the window manager will
    // add, which it learns from the first window framed; where that answer
    // came late (a loaded machine) the guess lacks the frame, and the
    // window lies up to half of it lower and further right.
    const auto middle = [](const wxRect& rect) { return rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2); };
    EXPECT_TRUE(WaitFor("the setup window in the middle of the main window", [&] {
        const wxPoint offset = middle(frame->GetScreenRect()) - middle(m_main->GetScreenRect());
        const wxSize half_frame = (frame->GetSize() - frame->GetClientSize()) / 2;
        return std::abs(offset.x) <= 4 + half_frame.x && std::abs(offset.y) <= 4 + half_frame.y;
    })) << "setup " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y << " " << frame->GetScreenRect().width
        << "x" << frame->GetScreenRect().height << ", main " << m_main->GetScreenRect().x << ","
        << m_main->GetScreenRect().y << " " << m_main->GetScreenRect().width << "x" << m_main->GetScreenRect().height;
}

INSTANTIATE_TEST_SUITE_P(
    Stored, SetupWindowFirstPlacement,
    ::testing::Values(FirstPlacement{"Nothing", {}},
                      FirstPlacement{"OnlyASize", {{"w", 350}, {"h", 200}}},
                      FirstPlacement{"OffEveryDisplay", {{"x", 5000}, {"y", 4000}, {"w", 350}, {"h", 200}}},
                      FirstPlacement{"NotANumber", {{"x", 4294967296L}, {"y", 100}, {"w", 350}, {"h", 200}}}),
    test::CASE_NAME);

// Transient for the main window, with the program's icon, as the window
// manager sees them.
TEST_F(SetupWindow, IsTransientForTheMainWindowWithTheProgramsIcon) {
    PropertyFrame* frame = Open(Node("transient-window"));
    const test::XWindowFacts setup = test::XWindowNamed("transient-window");
    const test::XWindowFacts main = test::XWindowNamed("main window of the setup tests");
    ASSERT_NE(setup.window, 0u);
    ASSERT_NE(main.window, 0u);
    EXPECT_EQ(setup.transient_for, main.window);
    EXPECT_EQ(setup.icon_sizes, (std::vector<wxSize>{wxSize(32, 32)})) << "the program's 32-pixel image";
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 1u);
}

TEST_F(SetupWindow, MovedAndResizedWindowClosedWithCancelPlacesTheNext) {
    PropertyFrame* frame = Open(Node("moved-window"));
    // The user drags and resizes it; here the window manager does.
    ASSERT_EQ(std::system("wmctrl -F -r moved-window -e 0,310,270,430,290"), 0);
    ASSERT_TRUE(WaitFor("frame->GetClientSize() == wxSize(430, 290) && frame->GetPosition().x != 50", [&] { return frame->GetClientSize() == wxSize(430, 290) && frame->GetPosition().x != 50; }));
    test::Settle();
    const wxPoint position = frame->GetPosition();
    const wxSize client = frame->GetClientSize();
    ClickAt(Middle(*Cancel()));
    ASSERT_TRUE(WaitClosed());

    wxConfigBase* config = wxConfigBase::Get();
    // The fallback -1 makes a missing entry fail the comparison. The stored width and height are
    // those of the client area, so they are compared with client and not with the outer size.
    EXPECT_EQ(config->ReadLong("/PropertyFrame/x", -1), position.x);
    EXPECT_EQ(config->ReadLong("/PropertyFrame/y", -1), position.y);
    EXPECT_EQ(config->ReadLong("/PropertyFrame/w", -1), client.x);
    EXPECT_EQ(config->ReadLong("/PropertyFrame/h", -1), client.y);

    PropertyFrame* next = Open(Node("another-device"));
    EXPECT_TRUE(WaitFor("next->GetClientSize() == client", [&] { return next->GetClientSize() == client; }));
    EXPECT_TRUE(WaitFor("next->GetPosition() == position", [&] { return next->GetPosition() == position; }));
}

TEST_F(SetupWindow, TheWindowClosedLastDecidesThePlacement) {
    PropertyFrame* first = Open(Node("first-window"));
    // The second Open redirects m_frame, so the first window needs its own reference to show when
    // it has gone.
    wxWeakRef<PropertyFrame> first_ref(first);
    ASSERT_EQ(std::system("wmctrl -F -r first-window -e 0,100,120,360,210"), 0);
    ASSERT_TRUE(WaitFor("first->GetClientSize() == wxSize(360, 210)", [&] { return first->GetClientSize() == wxSize(360, 210); }));
    PropertyFrame* second = Open(Node("second-window"));
    ASSERT_EQ(std::system("wmctrl -F -r second-window -e 0,400,300,380,230"), 0);
    ASSERT_TRUE(WaitFor("second->GetClientSize() == wxSize(380, 230)", [&] { return second->GetClientSize() == wxSize(380, 230); }));
    // The first window must be gone before the second is closed, otherwise the order of the two
    // writes is not settled. The sizes differ, 360 by 210 against 380 by 230, so the stored one
    // tells which window wrote last.
    ASSERT_EQ(std::system("wmctrl -F -c first-window"), 0);
    ASSERT_TRUE(WaitFor("the first setup window to be gone", [&] { return !first_ref; }));
    ASSERT_EQ(std::system("wmctrl -F -c second-window"), 0);
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/PropertyFrame/w", -1), 380);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/PropertyFrame/h", -1), 230);
    EXPECT_EQ(m_sent.size(), 2u);  // one query for each window
}

// Destroying the parent deletes the setup window without a close event. Sending the query and
// storing the placement both belong to the close handling, so neither may happen here. The config
// check works because SetUp removed earlier entries.
TEST_F(SetupWindow, GoesWithTheMainWindowWithoutItsCloseHandling) {
    Open(Node("board-1"));
    ClickLine(HOST_LINE);
    m_main->Destroy();
    ASSERT_TRUE(WaitFor("both windows to be gone", [&] { return !m_main && !m_frame; }));
    EXPECT_TRUE(m_sent.empty()) << "a window destroyed with its parent sent something";
    for (const char* key : {"/PropertyFrame/x", "/PropertyFrame/y", "/PropertyFrame/w", "/PropertyFrame/h"}) {
        EXPECT_FALSE(wxConfigBase::Get()->HasEntry(key)) << key << " was written";
    }
}

TEST_F(SetupWindow, EverythingFitsTheDefaultSize) {
    PropertyFrame* frame = Open(Node("board-1"));
    ASSERT_TRUE(WaitFor("frame->GetClientSize() == wxSize(350, 200)", [&] { return frame->GetClientSize() == wxSize(350, 200); }));
    test::Settle();
    auto* panel = dynamic_cast<wxPanel*>(wxWindow::FindWindowByName("panel", frame));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSize(), frame->GetClientSize());
    // The controls are placed relative to the panel, so the rectangle they must fit in starts at
    // (0, 0) and not at the panel's screen position.
    const wxRect inside(wxPoint(0, 0), panel->GetClientSize());
    for (wxWindow* control : {static_cast<wxWindow*>(Confirm()), static_cast<wxWindow*>(Revert()),
                              static_cast<wxWindow*>(Field()), static_cast<wxWindow*>(List()), Ok(), Cancel()}) {
        EXPECT_TRUE(inside.Contains(control->GetRect())) << control->GetName() << " is cut off";
        EXPECT_GT(control->GetSize().y, 10) << control->GetName();
    }
    // All five lines show, name and value side by side.
    wxRect last;
    // The host is the last row, so if its rectangle ends within the client area the rows above it
    // fit as well.
    ASSERT_TRUE(List()->GetItemRect(HOST_LINE, last));
    EXPECT_LE(last.GetBottom(), List()->GetClientSize().y) << "the last line is cut off";
    // The value column must hold an address with all its digits, and both columns together may
    // exceed the list's client width by one pixel at most.
    EXPECT_GE(List()->GetColumnWidth(1), List()->GetTextExtent("255.255.255.255").x);
    EXPECT_LE(List()->GetColumnWidth(0) + List()->GetColumnWidth(1), List()->GetClientSize().x + 1);
}

}  // namespace
}  // namespace plim

namespace plim {
namespace {

// The picture of the window at its default size for the documentation,
// taken from this X server's screen, frame included, into the build folder.
TEST_F(SetupWindow, ScreenshotAtTheDefaultSize) {
    PropertyFrame* frame = Open(Node("board-7"));
    ASSERT_TRUE(WaitFor("frame->GetClientSize() == wxSize(350, 200)", [&] { return frame->GetClientSize() == wxSize(350, 200); }));
    ClickLine(MASK_LINE);
    // Parks the pointer just inside the main window's corner, so that no control in the picture is
    // drawn as hovered.
    test::MoveMouseTo(m_main->GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    test::Settle(300ms);

    const wxRect outer = frame->GetRect();
    wxBitmap picture(outer.GetSize());
    {
        // The block ends the life of the memory DC before the bitmap is converted; a bitmap should
        // not be used elsewhere while it is selected into a DC. The copy comes from the screen
        // because the frame's border is drawn outside the window's own client area.
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        ASSERT_TRUE(memory.Blit(0, 0, outer.width, outer.height, &screen, outer.x, outer.y));
    }
    wxImage image = picture.ConvertToImage();
    // A window, not an empty screen: text, frame and art in many colours.
    EXPECT_GT(image.CountColours(1000), 16u);
    wxString folder;
    ASSERT_TRUE(wxGetEnv("PLIM_BUILD_DIR", &folder));
    // Saving as PNG needs a registered handler. The check avoids adding a second one, and wxImage
    // takes ownership of the new handler.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.SaveFile(folder + "/setup-window.png", wxBITMAP_TYPE_PNG));
}

// The "Update?" question as the documentation shows it, over its setup
// window, into the build folder.
TEST_F(SetupWindow, ScreenshotOfTheUpdateQuestion) {
    PropertyFrame* frame = Open(Node("board-7"));
    const std::vector<SetupChange> changes = {{SetupLine::IP, "198.18.0.21", "198.18.0.77"},
                                              {SetupLine::MASK, "255.255.255.0", "255.255.254.0"},
                                              {SetupLine::HOST, "board-7", "press-line-9"}};
    UpdateQuestion question(frame, {DeviceName("02:00:00:00:00:07", "board-7"), changes, {}});
    ASSERT_TRUE(test::ShowAndWait(question));
    ASSERT_TRUE(WaitFor("question.IsActive()", [&] { return question.IsActive(); }));
    test::MoveMouseTo(m_main->GetScreenRect().GetBottomRight() - wxPoint(5, 5));
    test::Settle(500ms);
    const wxRect outer = question.GetRect();
    wxBitmap picture(outer.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        ASSERT_TRUE(memory.Blit(0, 0, outer.width, outer.height, &screen, outer.x, outer.y));
    }
    wxString folder;
    ASSERT_TRUE(wxGetEnv("PLIM_BUILD_DIR", &folder));
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(picture.ConvertToImage().SaveFile(folder + "/update-question.png", wxBITMAP_TYPE_PNG));
    EXPECT_EQ(question.Details(), wxString::FromUTF8("IP: 198.18.0.21 \xE2\x86\x92 198.18.0.77\n"
                                                     "Mask: 255.255.255.0 \xE2\x86\x92 255.255.254.0\n"
                                                     "Host: \"board-7\" \xE2\x86\x92 \"press-line-9\""));
}

}  // namespace
}  // namespace plim
