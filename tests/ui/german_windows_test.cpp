// The windows under LANG=de_DE.UTF-8 (run so by ctest): the program's own
// texts from its German catalogue, the library's from its own ("wxstd"),
// and what is never translated (the product name, the addresses) as it is.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "discovery/telegram.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "tests/support/reply_bytes.h"
#include "ui/main_frame.h"
#include "language/catalogues.h"
#include "ui/translations.h"

namespace plim {
namespace {

using test::WaitFor;

// Makes the answer of one device. Only the last MAC byte can vary, so Reply() and Reply(0x02)
// share host name and IP address, yet the test below expects two rows from them.
TelegramBytes Reply(std::uint8_t last_mac_byte = 0x01) {
    return test::ReplyBytes({.host = "presse",
                             .mac = {0x02, 0x00, 0x5E, 0x10, 0x00, last_mac_byte},
                             .ip = {198, 18, 0, 1},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 254},
                             .config_ip = {198, 18, 0, 1}});
}

// Reads the column titles from left to right, so a comparison with the result checks their order
// and number as well as their wording.
std::vector<wxString> Headings(const wxListCtrl& list) {
    std::vector<wxString> headings;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        wxListItem heading;
        // The mask tells GetColumn which field is wanted, here just the text.
        heading.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, heading);
        headings.push_back(heading.GetText());
    }
    return headings;
}

class GermanWindowsTest : public testing::Test {
protected:
    // Runs once, ahead of the first test, so the language is chosen before any window of this
    // suite is built.
    static void SetUpTestSuite() {
        // The test program sits in tests/ui, two levels below the build
        // tree's locale/, where the catalogues were built.
        UseUserLanguage();
    }
    // Resetting on both sides keeps settings left by an earlier test out of this one, and this
    // one's out of the next.
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(GermanWindowsTest, TheMainAndSetupWindowsSpeakGermanAndTheLibraryToo) {
    // Run by hand under another LANG, the test stops here instead of failing at each German text
    // below.
    ASSERT_TRUE(wxUILocale::GetCurrent().GetName().StartsWith("de")) << wxUILocale::GetCurrent().GetName();
    ASSERT_TRUE(wxTranslations::Get()->IsLoaded(MESSAGE_CATALOGUE)) << "the program's catalogue";

    // The library's own buttons, from its catalogue.
    EXPECT_EQ(wxGetStockLabel(wxID_YES, wxSTOCK_NOFLAGS), "Ja");
    EXPECT_EQ(wxGetStockLabel(wxID_NO, wxSTOCK_NOFLAGS), "Nein");

    const test::MainWindow window;
    const wxWeakRef<MainFrame>& frame = window.frame;
    wxListCtrl* list = window.list;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*frame));
    EXPECT_EQ(frame->GetTitle(), "Plim/OS Discoverer") << "the product name stays";
    EXPECT_EQ(Headings(*list), (std::vector<wxString>{"MAC", "IP", "Maske", "Gateway", "Host"}));

    // The menus, their shortcuts working as in English.
    wxMenuBar* menus = frame->GetMenuBar();
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->GetMenuLabel(0), "&Geräte");
    wxMenuItem* find = menus->FindItem(wxID_FIND);
    ASSERT_NE(find, nullptr);
    // GetItemLabelText drops the mnemonic mark and the shortcut, unlike GetMenuLabel above, which
    // keeps the "&". That is why the shortcut is checked separately.
    EXPECT_EQ(find->GetItemLabelText(), wxString::FromUTF8("Suchen…"));
    // GetAccel hands over a new object that the caller must delete.
    const std::unique_ptr<wxAcceleratorEntry> find_key(find->GetAccel());
    ASSERT_NE(find_key, nullptr);
    EXPECT_EQ(find_key->GetKeyCode(), 'F');
    EXPECT_EQ(find_key->GetFlags(), wxACCEL_CTRL);

    window.Deliver({Reply()});
    ASSERT_TRUE(WaitFor("1 rows", [&] { return list->GetItemCount() == 1; }));
    EXPECT_EQ(list->GetItemText(0, 2), "255.255.255.0") << "addresses are no words";
    // The status line's count, a whole sentence in the language's plural.
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    // Field 2 is the third, as fields count from 0. Only the start is compared; whatever follows
    // "letzte Anfrage " is left open.
    EXPECT_TRUE(status->GetStatusText(2).StartsWith(wxString::FromUTF8("1 Gerät · letzte Anfrage ")))
        << status->GetStatusText(2);
    // A second MAC address takes the count from 1 to 2, and the noun must change from "Gerät" to
    // "Geräte".
    window.Deliver({Reply(0x02)});
    ASSERT_TRUE(WaitFor("2 rows", [&] { return list->GetItemCount() == 2; }));
    EXPECT_TRUE(status->GetStatusText(2).StartsWith(wxString::FromUTF8("2 Geräte · letzte Anfrage ")))
        << status->GetStatusText(2);
    // Both replies carry the host "presse", so the title expected below holds whichever device is
    // in row 0.
    test::DoubleClickAt(test::RowCenter(*list, 0));

    wxTopLevelWindow* setup = nullptr;
    ASSERT_TRUE(WaitFor("the setup window", [&] {
        // The setup window is recognised by its parent, the main frame, and not by a text that
        // could be translated. The search is repeated until it has opened.
        for (wxWindow* top : wxTopLevelWindows) {
            if (top->GetParent() == frame.get()) setup = dynamic_cast<wxTopLevelWindow*>(top);
        }
        return setup != nullptr;
    }));
    EXPECT_EQ(setup->GetTitle(), "presse");
    // Looked up by window name, which is independent of the language.
    auto* lines = dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("properties", setup));
    ASSERT_NE(lines, nullptr);
    std::vector<wxString> names;
    // Column 0 holds the property names, expected to be the same five words as the main list's
    // headings.
    for (long line = 0; line < lines->GetItemCount(); ++line) names.push_back(lines->GetItemText(line, 0));
    EXPECT_EQ(names, (std::vector<wxString>{"MAC", "IP", "Maske", "Gateway", "Host"}));
    ASSERT_NE(setup->FindWindow(wxID_CANCEL), nullptr);
    EXPECT_EQ(setup->FindWindow(wxID_CANCEL)->GetLabel(), "Abbrechen");
    EXPECT_EQ(setup->FindWindow(wxID_OK)->GetLabel(), "OK");

    setup->Destroy();
}

// The About box credits the German translation's translator; the library's
// own German catalogue would credit the placeholder "Übersetzer".
TEST_F(GermanWindowsTest, AboutCreditsTheTranslatorsNotAPlaceholder) {
    auto* frame = new MainFrame("Plim/OS Discoverer");
    // Becomes null when the frame is deleted, which the end of the test waits for.
    wxWeakRef<MainFrame> alive(frame);
    ASSERT_TRUE(test::ShowAndWait(*frame));
    // Sends the menu command straight to the frame, without opening a menu.
    wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
    frame->GetEventHandler()->ProcessEvent(about);
    GtkAboutDialog* box = nullptr;
    WaitFor("the About box", [&] {
        // The box is a GTK widget, so it is sought among GTK's own top-level windows.
        GList* windows = gtk_window_list_toplevels();
        for (GList* window = windows; window != nullptr; window = window->next) {
            if (GTK_IS_ABOUT_DIALOG(window->data)) box = GTK_ABOUT_DIALOG(window->data);
        }
        // The caller owns the list but not the widgets in it, so only the list is freed.
        g_list_free(windows);
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr) << "About opens the toolkit's About box";
    const gchar* credits = gtk_about_dialog_get_translator_credits(box);
    ASSERT_NE(credits, nullptr);
    // The text belongs to the box and must be compared before the box is destroyed. The match is
    // exact, including the final newline.
    EXPECT_STREQ(credits, "Velmor <plim-discoverer@velmor.com>\n");
    gtk_widget_destroy(GTK_WIDGET(box));
    // Destroy only schedules a frame's deletion; it happens once the event loop runs, hence the
    // wait.
    frame->Destroy();
    WaitFor("the main window to be gone", [&] { return !alive; });
}

}  // namespace
}  // namespace plim
