// The manual as the program opens it, in the language of its windows (run in
// English and in German: PLIM_MANUAL_LANGUAGE names the manual expected):
// F1 and Help, Manual from the keyboard hand the browser that language's
// manual; the button of each message that names a section of the manual
// opens that section's page, which leads on to the section; and every
// section the program opens is there in that language, under the same
// anchor. The browser is a stand-in that notes what it was handed.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/translation.h>

#include "model/search_rounds.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/search_segment.h"
#include "tests/support/stand_in_browser.h"
#include "tests/support/temporary_file.h"
#include "ui/manual.h"
#include "ui/message_bar.h"
#include "ui/translations.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

// No device answered a query that went out.
std::vector<StatusMessage> NoAnswer() {
    test::Segment silent;
    silent.Start();
    silent.Step(Search::ANSWER_WAIT);
    return silent.search.Messages();
}

// Answers were lost in every one of the search's queries.
std::vector<StatusMessage> AnswersLostInEveryQuery() {
    test::Segment search;
    search.Start();
    for (unsigned query = 0; query < SearchRounds::MAX_QUERIES; ++query) {
        search.Answer(test::Replies(query * 1000, query * 1000 + 1000), 65536);
        if (!search.UntilSent()) break;
    }
    return search.search.Messages();
}

// The language of the manual this run expects, as the test's registration
// says it.
std::string ExpectedLanguage() {
    const char* language = std::getenv("PLIM_MANUAL_LANGUAGE");
    return language != nullptr ? language : "";
}

fs::path BuiltPage(const std::string& file) { return fs::path(PLIM_BUILD_MANUAL_FOLDER) / ExpectedLanguage() / file; }

// The section page leads to its anchor in the manual, and the manual has
// an element with that id.
testing::AssertionResult LeadsToItsSection(const std::string& section) {
    const std::string page = test::ReadFile(BuiltPage(section + ".html"));
    if (page.find("url=manual.html#" + section + "\"") == std::string::npos) {
        return testing::AssertionFailure() << section << ".html does not lead to manual.html#" << section << ": " << page;
    }
    if (test::ReadFile(BuiltPage("manual.html")).find(" id=\"" + section + "\"") == std::string::npos) {
        return testing::AssertionFailure() << "the manual has no section " << section;
    }
    return testing::AssertionSuccess();
}

class ManualTest : public testing::Test {
protected:
    static void SetUpTestSuite() { UseUserLanguage(); }
    void SetUp() override {
        test::ResetSettings();
        ASSERT_FALSE(ExpectedLanguage().empty()) << "PLIM_MANUAL_LANGUAGE names the manual this run expects";
    }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(ManualTest, F1AndHelpManualOpenItInTheLanguageOfTheMenus) {
    const test::StandInBrowser browser;
    test::MainWindow window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    const std::string manual = BuiltPage("manual.html").string();
    test::PressKey(WXK_F1);
    EXPECT_TRUE(browser.WaitForOpened({manual}));
    // Alt and the menu's mnemonic, then the item's, as the menus say them in
    // this language: "&Help", "&Manual" ("&Hilfe", "&Handbuch").
    const auto mnemonic = [](const char* label) {
        const wxString translated = wxGetTranslation(label);
        return static_cast<int>(wxToupper(translated[translated.find('&') + 1]));
    };
    test::PressKey(mnemonic("&Help"), wxMOD_ALT);
    test::PressKey(mnemonic("&Manual"));
    EXPECT_TRUE(browser.WaitForOpened({manual, manual}));
}

// The messages whose button opens a part of the manual, with the section
// each must open.
struct MessageCase {
    const char* name;
    std::vector<StatusMessage> (*messages)();
    const char* section;
};

class MessageButtonTest : public ManualTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageButtonTest, OpensTheSectionThatHelps) {
    const MessageCase& c = GetParam();
    std::vector<StatusMessage> named;
    for (const StatusMessage& message : c.messages()) {
        if (message.action == StatusMessage::Action::READ_MANUAL) named.push_back(message);
    }
    ASSERT_EQ(named.size(), 1u) << "one message that offers the manual";

    const test::StandInBrowser browser;
    test::MainWindow window;
    auto* bar = dynamic_cast<MessageBar*>(window.frame->FindWindow("message bar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    bar->ShowMessages(named);
    wxButton* button = bar->ActionButton(StatusMessage::Action::READ_MANUAL);
    ASSERT_TRUE(test::WaitFor("the manual's button shown", [&] { return button->IsShownOnScreen(); }));
    test::ClickAt(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
    EXPECT_TRUE(browser.WaitForOpened({BuiltPage(std::string(c.section) + ".html").string()}));
    EXPECT_TRUE(LeadsToItsSection(c.section));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageButtonTest,
    testing::Values(MessageCase{"NoAnswer", NoAnswer, manual_section::FIREWALL_LINUX},
                    MessageCase{"AnswersLostInEveryQuery", AnswersLostInEveryQuery, manual_section::MANY_DEVICES}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(ManualTest, EverySectionTheProgramOpensIsThereInThisLanguage) {
    for (const char* section : MANUAL_SECTIONS) {
        SCOPED_TRACE(section);
        EXPECT_EQ(ManualPage(section), wxString(BuiltPage(std::string(section) + ".html").wstring()));
        EXPECT_TRUE(LeadsToItsSection(section));
    }
    EXPECT_EQ(ManualPage(), wxString(BuiltPage("manual.html").wstring()));
}

}  // namespace
}  // namespace plim
