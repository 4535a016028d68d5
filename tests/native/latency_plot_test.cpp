// The latency pane's geometry: the series on the log axis, the bound lines,
// the unreadable marks and the zone under an x; the text of a zone; the
// column of the map, the strip and the pane.
#include "latency_plot.h"

#include <gtest/gtest.h>

#include <cmath>


namespace {

// Builds a zone by hand. When unreadable equals records, as in Zone(0, 0, 0, 100), HasTimes is
// false and the three time arguments are ignored, so those fields keep the defaults of
// TLatencyZone. The LBAs are left for the caller to set.
TLatencyZone Zone(int64_t median, int64_t p99, int64_t max, int32_t unreadable = 0, int32_t records = 100) {
    TLatencyZone zone;
    zone.Records = records;
    zone.Unreadable = unreadable;
    zone.HasTimes = unreadable < records;
    if (zone.HasTimes) zone.MedianTime = median, zone.P99Time = p99, zone.MaxTime = max;
    return zone;
}

// 201 rows: a decade is 50 rows on an axis of four.
const TPlotArea Area = {40, 10, 400, 201};

// Times are in microseconds, the axis in powers of ten of a millisecond. A median of 100000 is 100
// ms, two of the three decades above the 1 ms floor: 133 of 200 row steps up from the bottom row
// 210, so row 77. Four zones share 400 columns from 40 on, so each is 100 wide and the middles are
// 90, 190, 290 and 390.
TEST(LatencyPlot, SeriesBoundsAndMarksOnTheLogAxis) {
    const TLatencyZone flat = Zone(1000, 2000, 5000), slow = Zone(100000, 300000, 800000);
    const TLatencyZone dead = Zone(0, 0, 0, 100), someDead = Zone(1000, 2000, 5000, 3);
    struct TCase {
        const char* Name;
        std::vector<TLatencyZone> Zones;
        int Low, High;                                 // the axis's decades
        std::vector<std::vector<TPlotPoint>> Medians;  // the median's runs
        std::vector<std::pair<int, int>> Marks;        // the unreadable marks' columns
    };
    // The bounds (3 … 500 ms) keep the axis at 1 ms … 1000 ms for fast zones.
    const TCase cases[] = {
        {"a flat log: one straight line at 1 ms, the axis's floor",
         {flat, flat, flat, flat},
         0,
         3,
         {{{90, 210}, {190, 210}, {290, 210}, {390, 210}}},
         {}},
        {"a slow band: its zones at 100 ms, the maximum raising the top",
         {flat, slow, slow, flat},
         0,
         3,
         {{{90, 210}, {190, 77}, {290, 77}, {390, 210}}},
         {}},
        {"unreadable blocks: a zone of nothing else breaks the line, both are marked",
         {flat, dead, someDead, flat},
         0,
         3,
         {{{90, 210}}, {{290, 210}, {390, 210}}},
         {{140, 240}, {240, 340}}},
        {"one zone: one point in the middle", {flat}, 0, 3, {{{240, 210}}}, {}},
        {"fewer records than zones: a zone a record",
         {Zone(500, 500, 500, 0, 1), Zone(5, 5, 5, 0, 1)},
         -3,
         3,
         {{{140, 120}, {340, 187}}},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // In the last case a time of 5 is 0.005 ms, so the floor drops to decade -3 and six
        // decades share the 200 steps: 500 lands 90 rows up, at 120, and 5 lands 23 up, at 187.
        const TLatencyPlot plot = PlotLatency(c.Zones, DefaultBounds, Area);
        EXPECT_EQ(plot.Axis.Low, c.Low);
        EXPECT_EQ(plot.Axis.High, c.High);
        EXPECT_EQ(plot.Runs[0], c.Medians);
        // Both ends count, so decades 0 to 3 give four lines. A wrong size must stop the test
        // here, as front() and back() need a non-empty vector.
        ASSERT_EQ(plot.DecadeY.size(), size_t(c.High - c.Low + 1));
        EXPECT_EQ(plot.DecadeY.front(), 210) << "the floor is the bottom row";
        EXPECT_EQ(plot.DecadeY.back(), 10) << "the top decade is the top row";
        for (int b = 1; b < CategoryCount - 1; ++b)
            EXPECT_LT(plot.BoundY[b], plot.BoundY[b - 1]) << "higher bounds higher";
        ASSERT_EQ(plot.Unreadable.size(), c.Marks.size());
        for (size_t m = 0; m < c.Marks.size(); ++m) {
            EXPECT_EQ(plot.Unreadable[m].Left, c.Marks[m].first);
            EXPECT_EQ(plot.Unreadable[m].Right, c.Marks[m].second);
        }
    }
    // The slow band's maximum (800 ms) and the bounds, on the 1 … 1000 ms axis of 200 rows.
    const TLatencyPlot band = PlotLatency(cases[1].Zones, DefaultBounds, Area);
    // Runs[2] holds the maximum series; point 1 of its first run is the first slow zone.
    EXPECT_EQ(band.Runs[2][0][1].Y, PlotY(Area, std::log10(800.0) / 3));
    EXPECT_EQ(band.BoundY[0], 210 - int(std::lround(std::log10(3.0) / 3 * 200)));
    EXPECT_EQ(band.BoundY[4], 210 - int(std::lround(std::log10(500.0) / 3 * 200)));
    EXPECT_TRUE(PlotLatency({}, DefaultBounds, Area).Runs[0].empty()) << "no zones: nothing drawn";
}

TEST(LatencyPlot, TheZoneUnderAnXHoldsItsMiddle) {
    for (size_t zones : {size_t(1), size_t(3), size_t(200), size_t(400)}) {
        SCOPED_TRACE(zones);
        // Going from a zone to its middle and back must return the same zone, even with 400 zones
        // in 400 columns, where each has a single column.
        for (size_t z = 0; z < zones; ++z) ASSERT_EQ(ZoneAtX(Area, ZoneMiddleX(Area, z, zones), zones), int32_t(z));
        EXPECT_EQ(ZoneAtX(Area, Area.Left, zones), 0);
        EXPECT_EQ(ZoneAtX(Area, Area.Left + Area.Width - 1, zones), int32_t(zones - 1));
        // The area covers columns 40 to 439, so 39 and 440 belong to no zone.
        EXPECT_EQ(ZoneAtX(Area, Area.Left - 1, zones), -1);
        EXPECT_EQ(ZoneAtX(Area, Area.Left + Area.Width, zones), -1);
    }
    // Column 100 is inside the area: the -1 comes from having no zones.
    EXPECT_EQ(ZoneAtX(Area, 100, 0), -1);
}

TEST(LatencyPlot, TheTextOfAZone) {
    TLatencyZone zone = Zone(1250, 4000, 12500);
    zone.FirstLba = 0;
    zone.LastLba = 2048;
    // The caller passes the decimal separator; 1250 microseconds becomes 1,25 ms.
    EXPECT_EQ(ZoneFiguresText(zone, L","), L"LBA 0\u20132048: медиана 1,25 мс, 99% 4,00 мс, макс. 12,50 мс");
    zone.Unreadable = 2;
    EXPECT_EQ(ZoneFiguresText(zone, L"."),
              L"LBA 0\u20132048: медиана 1.25 мс, 99% 4.00 мс, макс. 12.50 мс, нечитаемых 2");
    const TLatencyZone dead = Zone(0, 0, 0, 7, 7);
    // With all seven records unreadable the text gives their count in place of the figures. Both
    // LBAs are 0 because Zone left them at their defaults.
    EXPECT_EQ(ZoneFiguresText(dead, L","), L"LBA 0\u20130: нечитаемых 7 из 7, времени нет");
}

}  // namespace
