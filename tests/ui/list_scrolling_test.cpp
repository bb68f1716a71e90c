// The device list scrolled sideways, as a person does it: the wheel's
// sideways buttons (6, 7), a touchpad's smooth scrolling, Shift with the
// wheel, Left and Right. The headings must stand over their columns after
// each: the offset the heading row was last drawn with is the rows' own.
// Checked without screenshots: every paint of the heading row records the
// list's scroll offset at that moment.
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/listctrl.h>

#include "discovery/telegram.h"
#include "tests/support/gui_test.h"
#include "tests/support/main_window.h"
#include "ui/node_list_ctrl.h"

namespace plim {
namespace {

using test::WaitFor;
using namespace std::chrono_literals;

// A device whose long host name and addresses make the list far wider than
// the window's default 350 pixels.
TelegramBytes WideReply(std::uint8_t id) {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    const std::array<std::uint8_t, MAC_SIZE> mac = {0x02, 0x00, 0x5E, 0x30, 0x00, id};
    std::copy(mac.begin(), mac.end(), bytes.begin() + MAC_OFFSET);
    const std::array<std::uint8_t, 16> addresses = {198, 18, 222, id, 255, 255, 255, 0, 198, 18, 222, 254,
                                                    198, 18, 222, id};
    std::copy(addresses.begin(), addresses.end(), bytes.begin() + IP_OFFSET);
    const std::string host = "conveyor-line-" + std::to_string(id);
    std::copy(host.begin(), host.end(), bytes.begin() + HOST_OFFSET);
    return bytes;
}

// The list's horizontal scroll offset in pixels.
int RowsOffset(wxListCtrl& list) { return list.CalcUnscrolledPosition(wxPoint(0, 0)).x; }

wxWindow* HeadingRow(const wxListCtrl& list) {
    for (wxWindow* child : list.GetChildren()) {
        if (child != list.GetTargetWindow()) return child;
    }
    return nullptr;
}

struct Window : test::MainWindow {
    bool ShowWideRows() {
        if (!test::ShowAndWait(*frame)) return false;
        std::vector<TelegramBytes> replies;
        for (std::uint8_t id = 1; id <= 4; ++id) replies.push_back(WideReply(id));
        Deliver(replies, 1);
        if (!WaitFor("4 rows with settled widths", [&] { return list->GetItemCount() == 4 && list->Nodes().Widths().Settled(); })) return false;
        test::Settle();
        // Every paint of the heading row: the offset it drew its headings at.
        HeadingRow(*list)->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            headings_drawn_at = RowsOffset(*list);
            event.Skip();
        });
        return true;
    }
    // Where the pointer is when the wheel turns: over the rows.
    wxPoint OverTheRows() const { return list->GetTargetWindow()->GetScreenRect().GetPosition() + wxPoint(40, 30); }

    int headings_drawn_at = -1;
};

void Run(const char* command) { ASSERT_EQ(std::system(command), 0) << command; }

// A touchpad's two-finger swipe arrives as smooth scroll events carrying a
// sideways distance; XTest cannot make them, so GTK gets one as the X server
// would deliver it.
void SwipeSideways(const Window& window, double delta_x) {
    GtkWidget* rows = window.list->GetTargetWindow()->m_wxwindow;
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(rows)));
    event->scroll.send_event = TRUE;
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.x = 40;
    event->scroll.y = 30;
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = delta_x;
    event->scroll.delta_y = 0;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
    test::Settle();
}

struct SidewaysCase {
    const char* name;
    std::function<void(const Window&)> scroll;
    bool moves_right;
};

class ListScrollingTest : public testing::TestWithParam<SidewaysCase> {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_P(ListScrollingTest, TheHeadingsStayOverTheirColumns) {
    const SidewaysCase& sideways = GetParam();
    Window window;
    ASSERT_TRUE(window.ShowWideRows());
    ASSERT_GT(window.list->GetTargetWindow()->GetVirtualSize().x, window.list->GetClientSize().x)
        << "the rows are wider than the window";
    window.list->GetTargetWindow()->SetFocus();
    test::MoveMouseTo(window.OverTheRows());
    if (!sideways.moves_right) {
        // Somewhere to come back from.
        window.list->Scroll(1000, -1);
        test::Settle();
    }
    const int before = RowsOffset(*window.list);

    sideways.scroll(window);
    // The X server delivers the input a moment later, and GTK paints at its
    // next frame.
    WaitFor("the rows to scroll sideways", [&] { return RowsOffset(*window.list) != before; }, 2000ms);
    WaitFor("the headings to be drawn at the rows' offset", [&] { return window.headings_drawn_at == RowsOffset(*window.list); }, 1000ms);

    const int after = RowsOffset(*window.list);
    if (sideways.moves_right) {
        EXPECT_GT(after, before) << "the rows move right";
    } else {
        EXPECT_LT(after, before) << "the rows move left";
    }
    EXPECT_EQ(window.headings_drawn_at, after) << "the headings were last drawn at another offset than the rows'";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ListScrollingTest,
    testing::Values(SidewaysCase{"WheelButton7", [](const Window&) { Run("xdotool click 7"); }, true},
                    SidewaysCase{"WheelButton6", [](const Window&) { Run("xdotool click 6"); }, false},
                    SidewaysCase{"TwiceButton7", [](const Window&) { Run("xdotool click --repeat 2 --delay 30 7"); },
                                 true},
                    SidewaysCase{"TouchpadSwipe", [](const Window& w) { SwipeSideways(w, 1.0); }, true},
                    SidewaysCase{"ShiftWheelDown",
                                 [](const Window&) { Run("xdotool keydown Shift_L click 5 keyup Shift_L"); }, true},
                    SidewaysCase{"ShiftWheelUp",
                                 [](const Window&) { Run("xdotool keydown Shift_L click 4 keyup Shift_L"); }, false},
                    SidewaysCase{"RightKey", [](const Window&) { test::PressKey(WXK_RIGHT, wxMOD_NONE); }, true},
                    SidewaysCase{"LeftKey", [](const Window&) { test::PressKey(WXK_LEFT, wxMOD_NONE); }, false}),
    [](const testing::TestParamInfo<SidewaysCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plim
