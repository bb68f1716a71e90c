// The message bar above the device list, in the user's language (run in
// English and in German): the longest message the search can give reads
// whole in the window's default 350 pixels, its text laid out inside the
// bar; its buttons do what they say, from the mouse and from the keyboard;
// its close button hides it until the messages change; a stand-in browser
// notes the page it was given.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

#include "model/search.h"
#include "model/search_rounds.h"
#include "model/set_follow_up.h"
#include "model/set_telegram.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/search_segment.h"
#include "tests/support/stand_in_browser.h"
#include "tests/support/temporary_file.h"
#include "ui/main_frame.h"
#include "ui/manual.h"
#include "ui/message_bar.h"
#include "ui/telegram_event.h"
#include "ui/translations.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;
namespace fs = std::filesystem;
using Query = SendResult::Outcome;

// Every message the search can give, in the current language, each in its
// longest form (the largest counts there can be): a receiver's problems, a
// search that cannot prove its list in any query, one that ends with
// devices missing that answered before, a full list, and a set telegram
// followed for its two minutes, its device answering with old values or not
// at all.
std::vector<StatusMessage> EveryMessage() {
    std::vector<StatusMessage> messages;
    const auto collect = [&messages](const test::Segment& segment) {
        for (const StatusMessage& message : segment.search.Messages()) {
            if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.push_back(message);
        }
    };
    const std::vector<ReceiverStart> starts = {
        {test::AddressInUse(), {true, "a-program-name-15", 4194304}, std::nullopt},
        {test::AddressInUse(), {true, "", 0}, std::nullopt},
        {std::make_error_code(std::errc::too_many_files_open_in_system), {}, std::nullopt}};
    for (const ReceiverStart& start : starts) {
        test::Segment segment;
        segment.Start(start);
        collect(segment);
    }
    for (const Query outcome : {Query::NO_CARD, Query::FAILED}) {
        test::Segment segment;
        if (outcome == Query::NO_CARD) segment.cards.clear();
        segment.query_result = {outcome, {}};
        segment.Start();
        collect(segment);
    }
    {
        test::Segment unplugged;
        unplugged.cards = {test::Card("enx00e04c680001", test::ETH0, "198.18.0.1", false)};
        unplugged.Start();
        collect(unplugged);
        test::Segment silent;
        silent.Start();
        silent.Step(Search::ANSWER_WAIT);
        collect(silent);
        ReceiverNews failing;
        failing.receive_error = std::make_error_code(std::errc::too_many_files_open_in_system);
        silent.search.Take(failing, silent.Now());
        collect(silent);
    }
    {
        test::Segment full(ThisSystem(), SearchRounds::MAX_QUERIES, 100000);
        full.Start();
        full.Answer(test::Replies(0, 100001));
        collect(full);
    }
    // Losses in every query, or each query bringing devices not heard before.
    for (const bool losing : {true, false}) {
        test::Segment search;
        search.scope = losing ? DropScope::SOCKET : DropScope::SYSTEM;
        search.Start();
        for (unsigned query = 0; query < SearchRounds::MAX_QUERIES; ++query) {
            search.Answer(test::Replies(query * 1000, query * 1000 + 1000), losing ? 65536 : 0);
            collect(search);
            if (!search.UntilSent()) break;
            collect(search);
        }
        collect(search);
    }
    {
        test::Segment gone;
        gone.Start();
        gone.Answer(test::Replies(0, 60000));
        gone.UntilSent();
        gone.search.SearchAgain(gone.Now());
        gone.Answer(test::Replies(59999, 60000));
        gone.UntilSent();
        collect(gone);
    }

    SetupValues renamed;
    renamed.host = "renamed";  // the device answers with another name
    const TelegramBytes set = BuildSetTelegram(test::Device(0xFFFF), renamed);
    for (const bool answering : {true, false}) {
        test::Segment followed;
        followed.Start();
        followed.Answer({{test::Device(0xFFFF), test::ETH0}});
        followed.search.SendSet(set, test::ETH0, followed.Now());
        collect(followed);
        for (int step = 0; step < 1300; ++step) {
            if (answering) followed.pending->Add(std::vector<ReceivedReply>{{test::Device(0xFFFF), test::ETH0}});
            followed.Step(100ms);
            collect(followed);
        }
    }
    for (const bool renaming : {false, true}) {
        test::Segment confirmed;
        confirmed.Start();
        confirmed.Answer({{test::Device(0xFFFF), test::ETH0}});
        DiscoveryTelegram shows(set);
        shows.SetType(TELE_REPLY);
        confirmed.search.SendSet(set, test::ETH0, confirmed.Now());
        if (renaming) confirmed.Step(4s);
        confirmed.Answer({{shows.Bytes(), test::ETH0}});
        collect(confirmed);
    }
    test::Segment not_sent;
    not_sent.set_result = {Query::FAILED, {}};
    not_sent.Start();
    not_sent.search.SendSet(set, test::ETH0, not_sent.Now());
    collect(not_sent);
    return messages;
}

struct Window : test::MainWindow {
    Window() : bar(dynamic_cast<MessageBar*>(frame->FindWindow("message bar"))) {}

    bool Says(const wxString& part) const { return bar->IsShown() && bar->Text().find(part) != wxString::npos; }
    // Only `button` of the two is there.
    bool Offers(StatusMessage::Action button) const {
        const auto shown = [this](StatusMessage::Action action) { return bar->ActionButton(action)->IsShown(); };
        return bar->IsShown() && shown(button) &&
               !shown(button == StatusMessage::Action::SEARCH_AGAIN ? StatusMessage::Action::READ_MANUAL
                                                                    : StatusMessage::Action::SEARCH_AGAIN);
    }

    MessageBar* bar = nullptr;
};

class MessageBarTest : public testing::Test {
protected:
    static void SetUpTestSuite() { UseUserLanguage(); }
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(MessageBarTest, TheLongestMessageReadsWholeInTheDefaultWidth) {
    const std::vector<StatusMessage> messages = EveryMessage();
    Window window;
    ASSERT_NE(window.bar, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_EQ(window.frame->GetClientSize().GetWidth(), 350) << "the default placement";
    EXPECT_FALSE(window.bar->IsShown()) << "nothing to say yet";
    // A device answers, so that the window's own search has nothing to say
    // in the bar while the test shows its message there.
    const auto pending = std::make_shared<PendingReplies>();
    pending->Add(std::vector<ReceivedReply>{{test::Device(1), test::ETH0}});
    QueueTelegramsTo(window.frame.get())(pending);
    ASSERT_TRUE(WaitFor("the row", [&] { return window.list->GetItemCount() == 1; }));
    test::Settle(SearchRounds::QUIET + 200ms);

    // The receiver's three problems and the query's two, a card without a
    // cable, no answer, receiving failing, a full list, the search asking
    // again (2 to 5 of 5), ending unproven in either way, or complete with
    // devices missing that answered before, and a set telegram's eight
    // reports.
    ASSERT_EQ(messages.size(), 25u);
    const StatusMessage* longest = &messages.front();
    for (const StatusMessage& message : messages) {
        const auto width = [&](const StatusMessage& m) {
            return window.bar->GetTextExtent(wxString::FromUTF8(m.text)).GetWidth();
        };
        if (width(message) > width(*longest)) longest = &message;
    }
    const wxString text = wxString::FromUTF8(longest->text);
    SCOPED_TRACE(text);
    EXPECT_GT(window.bar->GetTextExtent(text).GetWidth(), 2 * 350) << "so long that it takes lines";
    window.bar->ShowMessages({*longest});
    test::Settle();
    ASSERT_TRUE(WaitFor("the bar shown above the list", [&] {
        return window.bar->IsShown() && window.list->GetPosition().y >= window.bar->GetRect().GetBottom();
    }));

    // The bar lies inside the window above the list; the text, as laid out,
    // inside the label, and the label inside the bar.
    const wxRect client(window.frame->GetClientSize());
    const wxRect bar = window.bar->GetRect();
    EXPECT_TRUE(client.Contains(bar)) << bar.x << "," << bar.y << " " << bar.width << "x" << bar.height;
    EXPECT_LE(bar.GetBottom(), window.list->GetPosition().y);
    const wxStaticText* label = window.bar->Label();
    const wxRect in_bar(window.bar->GetClientSize());
    EXPECT_TRUE(in_bar.Contains(label->GetRect()));
    wxClientDC dc(const_cast<wxStaticText*>(label));
    dc.SetFont(label->GetFont());
    const wxSize laid_out = dc.GetMultiLineTextExtent(label->GetLabel());
    EXPECT_LE(laid_out.GetWidth(), label->GetSize().GetWidth());
    EXPECT_LE(laid_out.GetHeight(), label->GetSize().GetHeight());
    const wxStringTokenizer lines(label->GetLabel(), "\n");
    EXPECT_GE(lines.CountTokens(), 3u);
    // Only wrapped: every word there, none cut or ellipsised.
    wxString unwrapped = label->GetLabel();
    unwrapped.Replace("\n", " ");
    EXPECT_EQ(unwrapped, text);
    const wxString ellipsis = wxString::FromUTF8("…");
    EXPECT_EQ(label->GetLabel().Freq(ellipsis[0]), text.Freq(ellipsis[0])) << "no ellipsis beyond the message's own";
    // Its button does not cover the text.
    if (const wxButton* button = window.bar->ActionButton(longest->action)) {
        EXPECT_FALSE(button->GetRect().Intersects(label->GetRect()));
    }

    // Wider, fewer lines; narrower again, as many as before.
    const int lines_at_350 = static_cast<int>(lines.CountTokens());
    window.frame->SetClientSize(700, 200);
    EXPECT_TRUE(WaitFor("fewer lines at 700 px", [&] {
        return static_cast<int>(wxStringTokenizer(label->GetLabel(), "\n").CountTokens()) < lines_at_350;
    }));
    window.frame->SetClientSize(350, 200);
    EXPECT_TRUE(WaitFor("as many lines as before at 350 px, the bar inside the window", [&] {
        return static_cast<int>(wxStringTokenizer(label->GetLabel(), "\n").CountTokens()) == lines_at_350 &&
               client.Contains(window.bar->GetRect());
    }));
}

TEST_F(MessageBarTest, ItsButtonsDoWhatTheySayFromTheMouseAndTheKeyboard) {
    const test::StandInBrowser browser;
    Window window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    window.query_outcome = Query::NO_CARD;
    ASSERT_TRUE(WaitFor("the first query", [&] { return window.Queries() == 1; }));
    test::PressKey(WXK_F5);
    ASSERT_TRUE(WaitFor("the bar to say no card is up", [&] { return window.Says(_("Query not sent: no network card is up")); }));
    EXPECT_TRUE(window.Offers(StatusMessage::Action::SEARCH_AGAIN));

    // A card is up again: the bar's Search again asks once more.
    window.query_outcome = Query::SENT;
    wxButton* search_again = window.bar->ActionButton(StatusMessage::Action::SEARCH_AGAIN);
    test::ClickAt(search_again->GetScreenRect().GetPosition() + search_again->GetSize() / 2);
    EXPECT_TRUE(WaitFor("a second query and the bar hidden", [&] { return window.Queries() == 3 && !window.bar->IsShown(); })) << window.bar->Text();

    // No answer: Firewall help, reached with Shift+Tab from the list and
    // pressed with Space, opens the manual at its section on Linux's firewalls.
    const wxString no_answer = wxGetTranslation(
        "No answer within 3 s: a firewall may drop incoming UDP port 10999 (see the manual, \"Firewall\")");
    ASSERT_TRUE(WaitFor("the bar to say no answer came", [&] { return window.Says(no_answer); }, 6000ms)) << window.bar->Text();
    EXPECT_TRUE(window.Offers(StatusMessage::Action::READ_MANUAL));
    EXPECT_EQ(window.bar->ActionButton(StatusMessage::Action::READ_MANUAL)->GetLabel(),
              wxGetTranslation("&Firewall help"))
        << "the section the message names";
    window.list->SetFocus();
    test::PressKey(WXK_TAB, wxMOD_SHIFT);
    wxButton* firewall_help = window.bar->ActionButton(StatusMessage::Action::READ_MANUAL);
    ASSERT_TRUE(WaitFor("the focus on Firewall help", [&] { return wxWindow::FindFocus() == firewall_help; }));
    test::PressKey(WXK_SPACE);
    const fs::path page = fs::path(PLIM_BUILD_MANUAL_FOLDER) / ManualLanguage() / "firewall-linux.html";
    EXPECT_TRUE(browser.WaitForOpened({page.string()}));
    EXPECT_NE(test::ReadFile(page).find("manual.html#firewall-linux"), std::string::npos) << "leads to the section";

    // Closed, it stays away while the message holds.
    test::PressKey(WXK_TAB, wxMOD_SHIFT);
    test::PressKey(WXK_SPACE);
    ASSERT_TRUE(WaitFor("the bar hidden", [&] { return !window.bar->IsShown(); })) << "Shift+Tab, Space: its close button";
    EXPECT_TRUE(WaitFor("the list to take the room again", [&] {
        return window.list->GetSize().GetHeight() == window.frame->GetClientSize().GetHeight();
    })) << "the list takes the room again";
    window.query_outcome = Query::FAILED;
    test::PressKey(WXK_F5);
    EXPECT_TRUE(WaitFor("the bar to say sending failed", [&] { return window.Says(_("Query not sent: sending failed on every network card")); }))
        << "a new message shows it again";
}

// The manual's button says which section it opens: the one the message
// points to.
TEST(ManualButton, NamesTheSectionAMessagePointsTo) {
    struct Case {
        const char* section;
        const char* label;
    };
    const Case cases[] = {{manual_section::FIREWALL_LINUX, "&Firewall help"},
                          {manual_section::FIREWALL_WINDOWS, "&Firewall help"},
                          {manual_section::MANY_DEVICES, "Help on &many devices"},
                          {manual_section::PORT_IN_USE, "&Manual"},
                          {"", "&Manual"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(ManualButtonLabel(c.section), wxGetTranslation(c.label));
    }
}

}  // namespace
}  // namespace plim
