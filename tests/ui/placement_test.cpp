// A stored placement as a window opens with it: sizes below the minimum and
// places off every display give the default; no display needed.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "ui/settings.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// Runs a table of stored placements through UsablePlacement and checks the position and size that
// come back. Each row gives the stored values, the displays present, the window's minimum and who
// positions the window, then the placement expected. The displays are plain rectangles handed in
// by the row, so the result does not depend on the machine running the test.
struct PlacementCase {
    const char* name;
    Placement stored;
    // Empty stands for no display known; the stored position is then kept, even 5000, 4000.
    std::vector<wxRect> displays;
    wxSize minimum;
    // With BY_COMPOSITOR a position off every display is kept, while a size too small is still
    // replaced.
    Positioning positioning;
    Placement opened;
};

class UsablePlacements : public testing::TestWithParam<PlacementCase> {};

TEST_P(UsablePlacements, OpenOnADisplayAtAUsableSize) {
    const PlacementCase& c = GetParam();
    // Compared field by field below, so a failure tells which coordinate or size differs.
    const Placement opened = UsablePlacement(c.stored, c.displays, c.minimum, c.positioning);
    EXPECT_EQ(opened.x, c.opened.x);
    EXPECT_EQ(opened.y, c.opened.y);
    EXPECT_EQ(opened.w, c.opened.w);
    EXPECT_EQ(opened.h, c.opened.h);
}

const wxRect LAPTOP(0, 0, 1280, 1024);
const wxRect RIGHT_MONITOR(1280, 0, 1920, 1080);
// Ends where LAPTOP begins, at x = 0, so a negative x can be a good position.
const wxRect LEFT_MONITOR(-1920, 0, 1920, 1080);
// Sets no minimum of the window's own; the least size of 100 by 50 still holds.
const wxSize NO_MINIMUM(-1, -1);
constexpr auto PROGRAM = Positioning::BY_PROGRAM;
// Expected where the position is refused: the whole placement falls back, not just x and y.
const Placement DEFAULTS{};

// The edge rows pin 40 pixels as the least overlap each way: x = 1240 leaves 1280 - 1240 = 40 and
// is kept, 1241 leaves 39 and is refused, as does y = -261 with height 300. Width and height are
// judged separately: 379 under a minimum of 380 becomes 350, while the height stays 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsablePlacements,
    testing::Values(
        PlacementCase{"kept", {120, 80, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, {120, 80, 600, 300}},
        PlacementCase{"on_the_second_display", {1500, 100, 600, 300}, {LAPTOP, RIGHT_MONITOR}, NO_MINIMUM, PROGRAM,
                      {1500, 100, 600, 300}},
        PlacementCase{"second_display_unplugged", {1500, 100, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"left_of_the_origin", {-1000, 10, 600, 300}, {LAPTOP, LEFT_MONITOR}, NO_MINIMUM, PROGRAM,
                      {-1000, 10, 600, 300}},
        PlacementCase{"far_off", {5000, 4000, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"far_above", {100, INT_MIN, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"ends_of_int", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"just_enough_on_it", {1240, 984, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, {1240, 984, 600, 300}},
        PlacementCase{"one_pixel_too_little", {1241, 10, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"above_the_top_edge", {10, -261, 600, 300}, {LAPTOP}, NO_MINIMUM, PROGRAM, DEFAULTS},
        PlacementCase{"zero_size", {120, 80, 0, 0}, {LAPTOP}, NO_MINIMUM, PROGRAM, {120, 80, 350, 200}},
        PlacementCase{"below_the_least_size", {120, 80, 99, 49}, {LAPTOP}, NO_MINIMUM, PROGRAM, {120, 80, 350, 200}},
        PlacementCase{"the_least_size", {120, 80, 100, 50}, {LAPTOP}, NO_MINIMUM, PROGRAM, {120, 80, 100, 50}},
        PlacementCase{"below_the_windows_minimum", {120, 80, 379, 300}, {LAPTOP}, wxSize(380, 250), PROGRAM,
                      {120, 80, 350, 300}},
        // A zero size moved a window off the display that its default size
        // keeps on it: judged with the size it opens at.
        PlacementCase{"zero_size_near_the_edge", {1200, 80, 0, 0}, {LAPTOP}, NO_MINIMUM, PROGRAM,
                      {1200, 80, 350, 200}},
        PlacementCase{"compositor_places_it", {5000, 4000, 0, 300}, {LAPTOP}, NO_MINIMUM, Positioning::BY_COMPOSITOR,
                      {5000, 4000, 350, 300}},
        PlacementCase{"no_display_known", {5000, 4000, 600, 300}, {}, NO_MINIMUM, PROGRAM, {5000, 4000, 600, 300}}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
