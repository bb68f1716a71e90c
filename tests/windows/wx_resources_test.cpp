// wxMSW as the window program meets it on Windows: the icon "plimdisc" from
// the program's resources in every size Windows asks for, and the German
// catalogues found where the library looks beside a Windows program
// (LANG/LC_MESSAGES next to the .exe), the library's own and the program's.
// Run under Wine from a folder laid out as the zip is.
#include <cstdio>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/icon.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>

namespace {

TEST(WindowsResources, TheIconLoadsByItsNameInEverySizeOfTheIconFile) {
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        const wxIcon icon("plimdisc", wxBITMAP_TYPE_ICO_RESOURCE, size, size);
        ASSERT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetWidth(), size);
        EXPECT_EQ(icon.GetHeight(), size);
    }
    // What a frame's SetIcon(wxICON(plimdisc)) gets on Windows.
    const wxIcon frame_icon = wxICON(plimdisc);
    EXPECT_TRUE(frame_icon.IsOk());
}

TEST(WindowsResources, CataloguesBesideTheProgramTranslateTheLibraryAndTheProgram) {
    wxTranslations translations;
    translations.SetLanguage(wxLANGUAGE_GERMAN);
    ASSERT_TRUE(translations.AddStdCatalog());
    ASSERT_TRUE(translations.AddCatalog("plim-discoverer"));
    const auto translated = [&](const char* text) {
        const wxString* found = translations.GetTranslatedString(text);
        return found ? found->utf8_string() : std::string();
    };
    EXPECT_EQ(translated("Cancel"), "Abbrechen");
    EXPECT_EQ(translated("show the version and the licence"), "Version und Lizenz anzeigen");
    // The plural rule of the catalogue's header: German's n != 1.
    const wxString* many = translations.GetTranslatedString("IP %1$s is used by another device too", 3);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->utf8_string(), "IP %1$s wird auch von %2$s anderen Geräten benutzt");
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
    return RUN_ALL_TESTS();
}
