// The main window under a Wayland compositor (scripts/with-x --wayland),
// which places windows itself: the stored size is restored and written, the
// stored position is neither applied nor overwritten, so the place an X11
// session remembered survives a Wayland session.
#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "tests/support/gui_test.h"
#include "ui/main_frame.h"
#include "ui/settings.h"

namespace plim {
namespace {

using test::WaitFor;

// The main window with a receiver that sends nothing, closed (destroyed, as
// its close box does) after `use` has run on it.
template <typename Use>
void WithMainWindow(Use use) {
    DiscoveryThread::Options quiet;
    quiet.send_startup_query = false;
    wxWeakRef<MainFrame> frame(new MainFrame("Plim/OS Discoverer", test::SilentSender(), quiet));
    use(*frame);
    frame->Destroy();
    WaitFor("the window to be gone", [&] { return !frame; });
    test::ReloadSettings();
}

long Stored(const char* key) {
    wxFileConfig stored(wxEmptyString, wxEmptyString, test::SettingsFilePath());
    return stored.ReadLong(key, -1);
}

class WaylandPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        test::ResetSettings();
        ASSERT_EQ(wxGetDisplayInfo().type, wxDisplayWayland) << "run under scripts/with-x --wayland";
        ASSERT_EQ(DisplayPositioning(), Positioning::BY_COMPOSITOR);
    }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(WaylandPlacementTest, TheStoredSizeIsRestoredAndThePositionLeftAsAnX11SessionStoredIt) {
    wxConfigBase* store = wxConfigBase::Get();
    ASSERT_TRUE(store->Write("/MainFrame/x", 120L) && store->Write("/MainFrame/y", 80L));
    ASSERT_TRUE(store->Write("/MainFrame/w", 600L) && store->Write("/MainFrame/h", 300L));
    test::ReloadSettings();

    WithMainWindow([](MainFrame& frame) {
        ASSERT_TRUE(test::ShowAndWait(frame));
        EXPECT_TRUE(WaitFor("frame.GetClientSize() == wxSize(600, 300)", [&] { return frame.GetClientSize() == wxSize(600, 300); }))
            << frame.GetClientSize().x << "x" << frame.GetClientSize().y;
        frame.SetClientSize(520, 260);
        EXPECT_TRUE(WaitFor("frame.GetClientSize() == wxSize(520, 260)", [&] { return frame.GetClientSize() == wxSize(520, 260); }));
    });
    EXPECT_EQ(Stored("/MainFrame/w"), 520);
    EXPECT_EQ(Stored("/MainFrame/h"), 260);
    EXPECT_EQ(Stored("/MainFrame/x"), 120) << "not the decoration offset";
    EXPECT_EQ(Stored("/MainFrame/y"), 80);

    WithMainWindow([](MainFrame& frame) {
        ASSERT_TRUE(test::ShowAndWait(frame));
        EXPECT_TRUE(WaitFor("frame.GetClientSize() == wxSize(520, 260)", [&] { return frame.GetClientSize() == wxSize(520, 260); })) << "the next start";
    });
}

TEST_F(WaylandPlacementTest, WithNothingStoredOnlyTheSizeIsWritten) {
    WithMainWindow([](MainFrame& frame) {
        ASSERT_TRUE(test::ShowAndWait(frame));
        EXPECT_TRUE(WaitFor("frame.GetClientSize() == wxSize(350, 200)", [&] { return frame.GetClientSize() == wxSize(350, 200); }));
    });
    EXPECT_EQ(Stored("/MainFrame/w"), 350);
    EXPECT_EQ(Stored("/MainFrame/h"), 200);
    EXPECT_EQ(Stored("/MainFrame/x"), -1) << "no position written";
    EXPECT_EQ(Stored("/MainFrame/y"), -1);
}

}  // namespace
}  // namespace plim
