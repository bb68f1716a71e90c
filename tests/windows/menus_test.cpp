// The main window's menus as Windows shows them, in the language Wine's
// locale gives (run in English and in German: PLIM_MENU_LANGUAGE says
// which): the system draws each item's label as it stands, its shortcut
// after the tab, so the words of the language must be in it: "E&xit" and
// "&Beenden" where the library says "Quit", "Strg+" where a German Windows
// says it. Run under Wine from a folder laid out as the zip is (the
// catalogues beside the program).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/menu.h>

#include "ui/main_menu.h"
#include "ui/translations.h"

namespace {

std::vector<wxString> Labels(const wxMenu& menu) {
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSeparator()) labels.push_back(item->GetItemLabel());
    }
    return labels;
}

struct Expected {
    std::vector<wxString> bar;
    std::vector<wxString> devices;
    std::vector<wxString> sort;
    std::vector<wxString> help;
};

Expected InEnglish() {
    return {{"&Devices", "&View", "&Help"},
            {"Search &again\tF5", L"&Setup\u2026\tEnter", "Open &web page", "&Copy\tCtrl+C", "Select a&ll\tCtrl+A",
             L"Assign a&ddresses\u2026\tCtrl+Shift+A", L"Apply &plan\u2026", L"Report of the last &batch\u2026",
             L"&Find\u2026\tCtrl+F", L"Save list &as\u2026\tCtrl+S", "E&xit"},
            {"&MAC\tCtrl+1", "&IP\tCtrl+2", "Mas&k\tCtrl+3", "&Gate\tCtrl+4", "&Host\tCtrl+5", "&Arrival order\tCtrl+0",
             "&Descending\tCtrl+D"},
            {"&Manual\tF1", "&About"}};
}

Expected InGerman() {
    return {{L"&Ger\u00e4te", "&Ansicht", "&Hilfe"},
            {"&Neu suchen\tF5", L"&Einrichten\u2026\tEingabe", L"&Webseite \u00f6ffnen", "&Kopieren\tStrg+C",
             L"&Alle ausw\u00e4hlen\tStrg+A", L"A&dressen zuweisen\u2026\tStrg+Umschalt+A", L"&Plan anwenden\u2026",
             L"Bericht der &letzten Sammelsendung\u2026", L"&Suchen\u2026\tStrg+F", L"Liste speichern &unter\u2026\tStrg+S", "&Beenden"},
            {"&MAC\tStrg+1", "&IP\tStrg+2", "Mas&ke\tStrg+3", "&Gateway\tStrg+4", "&Host\tStrg+5",
             "&Eingangsreihenfolge\tStrg+0", "&Absteigend\tStrg+D"},
            {"&Handbuch\tF1", L"\u00dcbe&r"}};
}

TEST(WindowsMenus, SayTheWordsOfTheSystemInItsLanguage) {
    const char* language = std::getenv("PLIM_MENU_LANGUAGE");
    ASSERT_NE(language, nullptr) << "PLIM_MENU_LANGUAGE names the language this run expects";
    const Expected expected = std::string(language) == "de" ? InGerman() : InEnglish();

    const std::unique_ptr<wxMenuBar> bar = plim::MakeMainMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), expected.bar.size());
    std::vector<wxString> titles;
    for (std::size_t menu = 0; menu < bar->GetMenuCount(); ++menu) titles.push_back(bar->GetMenuLabel(menu));
    EXPECT_EQ(titles, expected.bar);
    EXPECT_EQ(Labels(*bar->GetMenu(0)), expected.devices);
    const wxMenuItem* sort_by = bar->GetMenu(1)->GetMenuItems().front();
    ASSERT_TRUE(sort_by->IsSubMenu());
    EXPECT_EQ(Labels(*sort_by->GetSubMenu()), expected.sort);
    EXPECT_EQ(Labels(*bar->GetMenu(2)), expected.help);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    wxInitializer library(argc, argv);
    if (!library.IsOk()) {
        std::fprintf(stderr, "wxWidgets did not start\n");
        return 2;
    }
    plim::UseUserLanguage();
    return RUN_ALL_TESTS();
}
