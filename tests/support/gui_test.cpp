#include "tests/support/gui_test.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/config.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tools/common/lab_guard.h"
#include "ui/settings.h"

namespace plim::test {
namespace {

using namespace std::chrono_literals;

// One turn of the event loop: what WaitFor does between its checks.
void Pump() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->DispatchTimeout(5);
    }
    wxTheApp->Yield(true);
}

// The application object of a test program: the same store names and file
// layout as the program, and tests that outlive their windows.
class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        SetVendorName("velmor");
        SetAppName("PlimDiscoverer");
        PrepareSettingsStore();
        SetExitOnFrameDelete(false);
        SetWaitStep(Pump);
        // Runs the tests once the main loop is up, so that dialogs, delayed
        // deletion and queued events behave as in the program.
        CallAfter([this] {
            m_status = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        return true;
    }
    int OnExit() override {
        ReleaseSettingsStore();
        return wxApp::OnExit();
    }
    int Status() const { return m_status; }

private:
    int m_status = 1;
};

}  // namespace

void Settle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (std::chrono::steady_clock::now() < deadline) {
        wxTheApp->Yield(true);
        if (loop == nullptr || !loop->Pending()) {
            if (!wxTheApp->HasPendingEvents()) break;
        }
        Pump();
    }
}

testing::AssertionResult ShowAndWait(wxWindow& window, std::chrono::milliseconds timeout) {
    window.Show();
    window.Raise();
    testing::AssertionResult shown = WaitFor(
        "the window on screen", [&window] { return window.IsShownOnScreen() && window.GetScreenRect().width > 0; },
        timeout);
    // With a window manager the new window also gets the keyboard focus; a
    // bare X server never makes it active, so this wait is bounded and soft.
    if (wxTopLevelWindow* top = wxDynamicCast(wxGetTopLevelParent(&window), wxTopLevelWindow)) {
        WaitFor("the window to be active", [top] { return top->IsActive(); }, 1000ms);
    }
    Settle();
    return shown;
}

void MoveMouseTo(const wxPoint& screen) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(screen);
    // The pointer has arrived once the server reports it there.
    WaitFor("the pointer at its place", [&screen] { return wxGetMousePosition() == screen; });
    Settle();
}

void ClickAt(const wxPoint& screen) {
    MoveMouseTo(screen);
    wxUIActionSimulator simulator;
    simulator.MouseClick();
    Settle();
}

void DoubleClickAt(const wxPoint& screen) {
    MoveMouseTo(screen);
    wxUIActionSimulator simulator;
    simulator.MouseDblClick();
    Settle();
}

void PressKey(int key_code, int modifiers) {
    wxUIActionSimulator simulator;
    simulator.Char(key_code, modifiers);
    Settle();
}

void TypeText(const char* text) {
    wxUIActionSimulator simulator;
    simulator.Text(text);
    Settle();
}

wxString ClipboardText() {
    wxArrayString output;
    wxArrayString errors;
    if (wxExecute("xclip -o -selection clipboard", output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0) {
        return "(xclip failed)";
    }
    return wxJoin(output, '\n', '\0');
}

DeviceSender SilentSender() {
    return {[] { return SendResult{}; }, [](const TelegramBytes&, unsigned) { return SendResult{}; }};
}

wxPoint RowCenter(const wxListCtrl& list, long row) {
    wxRect rect;
    list.GetItemRect(row, rect, wxLIST_RECT_LABEL);
    return list.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

wxString SettingsFilePath() { return wxFileConfig::GetLocalFileName(wxTheApp->GetAppName()); }

void ReloadSettings() { ReleaseSettingsStore(); }

void ResetSettings() {
    ReleaseSettingsStore();
    const wxString path = SettingsFilePath();
    if (wxFileName::FileExists(path)) wxRemoveFile(path);
}

wxImage ScreenImage(const wxRect& area) {
    wxBitmap picture(area.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        if (!memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y)) return wxImage();
    }
    return picture.ConvertToImage();
}

void SaveScreen(const wxRect& area, const wxString& name) {
    const wxImage image = ScreenImage(area);
    ASSERT_TRUE(image.IsOk()) << "the screen could not be read";
    // A window, not an empty screen: text, frame and art in many colours.
    EXPECT_GT(image.CountColours(1000), 16u);
    wxString folder;
    ASSERT_TRUE(wxGetEnv("PLIM_BUILD_DIR", &folder));
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG));
}

}  // namespace plim::test

wxIMPLEMENT_APP_NO_MAIN(plim::test::GuiTestApp);

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "gui test: cannot start wxWidgets (is DISPLAY set?)\n");
        return 1;
    }
    int status = 1;
    if (wxTheApp->CallOnInit()) {
        wxTheApp->OnRun();
        status = static_cast<plim::test::GuiTestApp*>(wxTheApp)->Status();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}
