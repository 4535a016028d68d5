// Where the main window's parts go at a client size, and where a saved window comes back.
#include "window_layout.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets a failed comparison show a rectangle's corners; without it gtest would print raw bytes. It
// stands outside the unnamed namespace so that gtest finds it by the argument's type.
std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ")";
}

namespace {

// The main dialog at 96 DPI, roughly: the map, a gap of 4, the strip, a margin of 8 below.
const TWindowTemplate Template = {{0, 0, 944, 640}, {8, 10, 612, 606}, {8, 610, 612, 632}};

// Growth beyond the template goes to the map: at 1600 by 1000 it gains 1600 - 944 = 656 in width
// and 1000 - 640 = 360 in height. A graph of 120 takes its height and a gap of 4 from the map,
// whose bottom moves from 966 to 842. A graph of 900 leaves the map no height, and the parts then
// run past the client's bottom.
TEST(WindowLayout, TheMapAndTheStripTakeTheRoomThePanelLeaves) {
    const struct {
        int32_t Width, Height, Graph;
        TRect Map, Strip, Graph_;
        int32_t Shift;
    } cases[] = {
        {944, 640, 0, {8, 10, 612, 606}, {8, 610, 612, 632}, {}, 0},             // the template's own size
        {1600, 1000, 0, {8, 10, 1268, 966}, {8, 970, 1268, 992}, {}, 656},       // wider and taller
        {1920, 640, 0, {8, 10, 1588, 606}, {8, 610, 1588, 632}, {}, 976},        // only wider
        {500, 300, 0, {8, 10, 612, 606}, {8, 610, 612, 632}, {}, 0},             // never below the template
        {1600, 1000, 120, {8, 10, 1268, 842}, {8, 846, 1268, 868}, {8, 872, 1268, 992}, 656},  // a graph under the strip
        {944, 640, 900, {8, 10, 612, 10}, {8, 14, 612, 36}, {8, 40, 612, 940}, 0},  // a graph taller than the map's room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << ", graph " << c.Graph);
        const TWindowParts parts = LayOutWindow(Template, c.Width, c.Height, c.Graph);
        EXPECT_EQ(parts.Map, c.Map);
        EXPECT_EQ(parts.Strip, c.Strip);
        EXPECT_EQ(parts.Graph, c.Graph_);
        EXPECT_EQ(parts.PanelShift, c.Shift);
        EXPECT_EQ(parts.WideGrowth, c.Shift);
        EXPECT_EQ(parts.Strip.Width(), parts.Map.Width()) << "the strip is as wide as the map";
        if (c.Graph == 0) {
            // The height is raised to the template's first, as the layout never goes below it.
            // With a graph the strip moves up, so this margin of 640 - 632 = 8 holds only without
            // one.
            EXPECT_EQ(std::max(c.Height, Template.Client.Height()) - parts.Strip.Bottom,
                      Template.Client.Height() - Template.Strip.Bottom)
                << "the margin under the strip stays";
        }
    }
}

// A saved size below the template grows from its top left corner if a monitor still shows it.
// Otherwise the size is fitted first and then centred: 1000 by 700 on 1920 by 1040 starts at (1920
// - 1000) / 2 = 460 and (1040 - 700) / 2 = 170.
TEST(WindowLayout, ASavedWindowComesBackOnItsMonitorOrCentredOnThePrimaryOne) {
    const TRect primary = {0, 0, 1920, 1040};
    const struct {
        TRect Saved;
        bool OnAMonitor;
        TRect Restored;
        const char* What;
    } cases[] = {
        {{100, 50, 1700, 1050}, true, {100, 50, 1700, 1050}, "as it was"},
        {{-1500, 20, -300, 900}, true, {-1500, 20, -300, 900}, "on a monitor left of the primary one"},
        {{100, 50, 300, 100}, true, {100, 50, 1044, 690}, "smaller than the template: the template's size"},
        {{4000, 200, 5000, 900}, false, {460, 170, 1460, 870}, "its monitor gone: centred on the primary one"},
        {{4000, 200, 7000, 3000}, false, {0, 0, 1920, 1040}, "larger than the primary work area: as much as fits"},
        {{4000, 200, 4010, 210}, false, {488, 200, 1432, 840}, "gone and too small: the template's size, centred"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RestoredWindowRect(c.Saved, 944, 640, c.OnAMonitor, primary), c.Restored);
    }
    // The template's size wins over the work area's. Centring 944 by 640 on 800 by 600 would start
    // at -72, -20, so the corner is held at 0, 0 and the window's top left stays in view.
    EXPECT_EQ(RestoredWindowRect({0, 0, 2000, 2000}, 944, 640, false, {0, 0, 800, 600}), (TRect{0, 0, 944, 640}))
        << "a work area smaller than the template: the template's size at its corner";
}

}  // namespace
