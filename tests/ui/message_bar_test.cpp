// The message bar above the device list, in the user's language (run in
// English and in German): the longest message the search can give reads
// whole in the window's default 350 pixels, its text laid out inside the
// bar; its buttons do what they say, from the mouse and from the keyboard;
// its close button hides it until the messages change; a stand-in browser
// notes the page it was given.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/translation.h>

#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/search_messages.h"
#include "tests/support/stand_in_browser.h"
#include "tests/support/temporary_file.h"
#include "ui/main_frame.h"
#include "ui/manual.h"
#include "ui/message_bar.h"
#include "ui/translations.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;
using Query = SendResult::Outcome;
namespace fs = std::filesystem;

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
    Window window;
    ASSERT_NE(window.bar, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_EQ(window.frame->GetClientSize().GetWidth(), 350) << "the default placement";
    EXPECT_FALSE(window.bar->IsShown()) << "nothing to say yet";

    const std::vector<StatusMessage> messages = test::EverySearchMessage();
    // The receiver's and the query's five problems, the search asking again
    // (2 to 5 of 5), ending incomplete, or complete with a device missing
    // that answered before, and a set telegram's seven reports.
    ASSERT_EQ(messages.size(), 18u);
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
    test::PressKey(WXK_F5);
    ASSERT_TRUE(WaitFor("the bar to say no card is up", [&] { return window.Says(_("Query not sent: no network card is up")); }));
    EXPECT_TRUE(window.Offers(StatusMessage::Action::SEARCH_AGAIN));

    // A card is up again: the bar's Search again asks once more.
    window.query_outcome = Query::SENT;
    wxButton* search_again = window.bar->ActionButton(StatusMessage::Action::SEARCH_AGAIN);
    test::ClickAt(search_again->GetScreenRect().GetPosition() + search_again->GetSize() / 2);
    EXPECT_TRUE(WaitFor("a second query and the bar hidden", [&] { return window.Queries() == 2 && !window.bar->IsShown(); })) << window.bar->Text();

    // No answer: Firewall help, reached with Shift+Tab from the list and
    // pressed with Space, opens the manual at its section on Linux's firewalls.
    const std::vector<StatusMessage> silence = test::NoAnswerMessages();
    ASSERT_EQ(silence.size(), 1u);
    const wxString no_answer = wxString::FromUTF8(silence.front().text);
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

// The manual's button opens the section a message names after "README",
// as the messages name them in English and in German, and says which.
TEST(ManualSection, IsTheOneAMessageNamesAfterReadme) {
    struct Case {
        const char* message;
        const char* section;  // empty: none, the whole manual
        const char* button;
    };
    const Case cases[] = {
        {"No answer within 3 s: a firewall may drop incoming UDP port 10999 (README, \"Firewall\")",
         manual_section::FIREWALL_LINUX, "&Firewall help"},
        {"Keine Antwort binnen 3 s: eine Firewall verwirft womöglich eingehende Pakete an UDP-Port 10999 "
         "(README, „Firewall“)",
         manual_section::FIREWALL_LINUX, "&Firewall help"},
        {"No answer within 3 s: Windows Defender Firewall may block incoming UDP port 10999 (README, \"Windows\")",
         manual_section::FIREWALL_WINDOWS, "&Firewall help"},
        {"Keine Antwort binnen 3 s: die Windows Defender Firewall blockiert womöglich eingehende Pakete an UDP-Port "
         "10999 (README, „Windows“)",
         manual_section::FIREWALL_WINDOWS, "&Firewall help"},
        {"Some devices may still be missing: answers were lost in 2 queries — see README, Many devices",
         manual_section::MANY_DEVICES, "Help on &many devices"},
        // A firewall or Windows mentioned, but no section named.
        {"a firewall may drop incoming UDP port 10999", "", "&Manual"},
        {"Windows Defender Firewall: see the README", "", "&Manual"},
        {"README, \"Security\"", "", "&Manual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string section = SectionNamedIn(wxString::FromUTF8(c.message));
        EXPECT_EQ(section, c.section);
        EXPECT_EQ(ManualButtonLabel(section), wxGetTranslation(c.button));
    }
}

}  // namespace
}  // namespace plim
