#pragma once
// The viewer's pane of the latency along the disk in pixels: the zones'
// series as polylines on the logarithmic axis (latency_axis.h), the decades
// and the category bounds as lines, the zones with unreadable blocks marked
// under the plot, the zone under an x, and the text that names a zone.
#include <cstdint>
#include <string>
#include <vector>

#include "categories.h"
#include "latency_axis.h"
#include "latency_zone.h"

// The plot inside the pane, in its client's pixels.
struct TPlotArea {
    int Left = 0, Top = 0, Width = 1, Height = 1;
};

struct TPlotPoint {
    int X, Y;
    bool operator==(const TPlotPoint& other) const { return X == other.X && Y == other.Y; }
};

struct TLatencyPlot {
    TLatencyAxis Axis;
    // Per series, the polylines of its points, one a zone with times, broken where a zone has none.
    std::vector<std::vector<TPlotPoint>> Runs[ZoneSeriesCount];
    std::vector<int> DecadeY;            // of Axis.Low … Axis.High
    int BoundY[CategoryCount - 1] = {};  // of the finite bounds, in their categories' order
    // The zones with unreadable blocks: their columns [Left, Right), and
    // whether the zone has nothing else.
    struct TMark {
        int Left, Right;
        bool Whole;
    };
    std::vector<TMark> Unreadable;
};

// The plot in a pane of width x height pixels whose text lines are line
// pixels high: the legend's row above it, the decades' labels left of it, the
// bounds' right of it, the unreadable marks and the text's row under it.
TPlotArea LatencyPlotArea(int width, int height, int line);

TLatencyPlot PlotLatency(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds, const TPlotArea& area);

// The pixel row of a fraction of the axis: the plot's bottom row for 0, its top one for 1.
int PlotY(const TPlotArea& area, double fraction);
// The column of a zone's middle, and the zone whose columns hold x (-1 outside the plot or with no zone).
int ZoneMiddleX(const TPlotArea& area, size_t zone, size_t zones);
int32_t ZoneAtX(const TPlotArea& area, int x, size_t zones);

// The pane's text of a zone: its LBAs and three times in ms with the given
// decimal separator, and its unreadable blocks when there are any
// ("LBA 0–2048: медиана 1,25 мс, 99% 4,00 мс, макс. 12,50 мс, нечитаемых 2").
std::wstring ZoneFiguresText(const TLatencyZone& zone, const std::wstring& decimalSeparator);
