/*
 * Builds the SVG text of a latency chart by joining strings, each helper returning the markup of
 * one layer. One axis, made from the zones and the bounds, places the grid, the bound lines and
 * the series alike, so their heights agree. Zone indexes become x through one function that the
 * curves, marks and ticks share. The layers are joined in painting order, and the marks and ticks
 * are built only when there are zones.
 */
#include "zone_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "html_report.h"
#include "latency_axis.h"
#include "number_text.h"

namespace {

// Pixels: the margins and the plot add up to a picture of 1030 by 370.
constexpr int Left = 70, Right = 60, Top = 34, PlotHeight = 280, Bottom = 56, PlotWidth = 900;
constexpr int Width = Left + PlotWidth + Right, Height = Top + PlotHeight + Bottom;
constexpr int FiniteBounds = CategoryCount - 1;

// The series' ids and labels, in the order of ZoneSeriesTimes.
struct TSeries {
    const char* Id;
    const char* Label;
};
// The index of a row here also picks the series' time and colour, so the three tables must keep
// one order.
const TSeries Series[ZoneSeriesCount] = {{"zone-median", "медиана"}, {"zone-p99", "99%"}, {"zone-max", "максимум"}};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// SVG's y grows downwards, so a fraction of 0 lies on the bottom edge at 314 and 1 on the top edge
// at 34.
double AxisY(const TLatencyAxis& axis, int64_t microseconds) {
    return Top + PlotHeight - axis.Fraction(microseconds) * PlotHeight;
}

double ZoneX(size_t zone, size_t zones) { return Left + ZoneMiddleFraction(zone, zones) * PlotWidth; }

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" + Number(y2) +
           "\" " + attributes + "/>";
}

// Both text and attributes go in as they are: a caller must escape what may hold markup.
std::string Text(double x, double y, const std::string& anchor, const std::string& text,
                 const std::string& attributes = "") {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor + "\"" +
           (attributes.empty() ? "" : " " + attributes) + ">" + text + "</text>";
}

std::string Grid(const TLatencyAxis& axis) {
    std::string svg;
    // Both ends are drawn: powers from 0 to 3 give four lines.
    for (int power = axis.Low; power <= axis.High; ++power) {
        const double y = Top + PlotHeight - axis.DecadeFraction(power) * PlotHeight;
        svg += Line(Left, y, Left + PlotWidth, y, "stroke=\"#E4E4E4\"") +
               Text(Left - 6, y + 4, "end", DecadeText(power)) + "\n";
    }
    return svg;
}

std::string BoundLines(const TLatencyAxis& axis, const TCategoryBounds& bounds, const TCategoryColors& colors) {
    std::string svg;
    for (int c = 0; c < FiniteBounds; ++c) {
        const double y = AxisY(axis, bounds[size_t(c)]);
        const std::string color = CssColor(colors[size_t(c)]);
        svg += Line(Left, y, Left + PlotWidth, y, "class=\"bound\" stroke=\"" + color + "\" stroke-dasharray=\"6 4\"") +
               Text(Left + PlotWidth + 4, y + 4, "start", HtmlEscape(CategoryLabelUtf8(c, bounds)),
                    "fill=\"" + color + "\"") +
               "\n";
    }
    return svg;
}

std::string SeriesPath(int series, const std::vector<TLatencyZone>& zones, const TLatencyAxis& axis) {
    std::string d;
    bool drawing = false;
    for (size_t i = 0; i < zones.size(); ++i) {
        // A zone without times ends the stroke, so the next one with times starts anew with M:
        // times in zones 0, 1 and 3 but not in 2 give M, L, M.
        if (!zones[i].HasTimes) {
            drawing = false;
            continue;
        }
        d += (d.empty() ? "" : " ") + std::string(drawing ? "L" : "M") + Number(ZoneX(i, zones.size())) + "," +
             Number(AxisY(axis, zones[i].*ZoneSeriesTimes[series]));
        drawing = true;
    }
    return "<path id=\"" + std::string(Series[series].Id) + "\" fill=\"none\" stroke=\"" +
           CssColor(ZoneSeriesColors[series]) + "\" stroke-width=\"1.5\" d=\"" + d + "\"/>\n";
}

// A mark under the axis for each zone with unreadable blocks, full for one of nothing else.
std::string UnreadableMarks(const std::vector<TLatencyZone>& zones) {
    std::string svg;
    // At least one pixel, so that a mark stays visible among many zones: 450 zones give marks of 2
    // pixels, while 1800 would give 0.5 and get 1, overlapping their neighbours. The list must not
    // be empty, as its size divides.
    const double width = std::max(1.0, double(PlotWidth) / double(zones.size()));
    for (size_t i = 0; i < zones.size(); ++i) {
        const TLatencyZone& zone = zones[i];
        if (zone.Unreadable == 0) continue;
        svg += "<rect x=\"" + Number(ZoneX(i, zones.size()) - width / 2) + "\" y=\"" + Number(Top + PlotHeight + 2) +
               "\" width=\"" + Number(width) + "\" height=\"6\" fill=\"" +
               CssColor(zone.HasTimes ? PartlyUnreadableZoneColor : UnreadableZoneColor) + "\"><title>LBA " +
               std::to_string(zone.FirstLba) + "–" + std::to_string(zone.LastLba) + ": нечитаемых " +
               std::to_string(zone.Unreadable) + " из " + std::to_string(zone.Records) + "</title></rect>";
    }
    return svg.empty() ? svg : svg + "\n";
}

std::string LbaTicks(const std::vector<TLatencyZone>& zones) {
    std::string svg;
    const size_t n = zones.size();
    for (size_t tick = 0; tick < 5; ++tick) {
        // Five ticks spread from the first zone to the last: 101 zones give 0, 25, 50, 75 and 100.
        // Needs at least one zone, since n - 1 would wrap.
        const size_t zone = std::min(n - 1, tick * (n - 1) / 4);
        // Few zones make ticks coincide: three zones give 0, 0, 1, 1, 2, drawn as 0, 1, 2. The
        // indexes never fall, so comparing with the tick before finds every repeat.
        if (tick > 0 && zone == std::min(n - 1, (tick - 1) * (n - 1) / 4)) continue;
        const double x = ZoneX(zone, n);
        // Ten pixels long, to reach past the unreadable marks, which end 8 below the axis.
        svg += Line(x, Top + PlotHeight, x, Top + PlotHeight + 10, "stroke=\"#333\"") +
               Text(x, Top + PlotHeight + 24, "middle", std::to_string(zones[zone].FirstLba));
    }
    return svg + "\n";
}

std::string Legend() {
    std::string svg;
    double x = Left;
    for (int series = 0; series < ZoneSeriesCount; ++series) {
        svg += Line(x, 14, x + 24, 14, "stroke=\"" + CssColor(ZoneSeriesColors[series]) + "\" stroke-width=\"2\"") +
               Text(x + 30, 18, "start", Series[series].Label);
        x += 120;
    }
    return svg + "\n";
}

}  // namespace

std::string ZoneGraphSvg(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds,
                         const TCategoryColors& colors) {
    const TLatencyAxis axis = LatencyAxisOf(zones, bounds);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"zones\" width=\"" + std::to_string(Width) +
                      "\" height=\"" + std::to_string(Height) + "\" font-size=\"11\" font-family=\"sans-serif\">\n";
    // Later SVG elements paint over earlier ones, so the series added next lie above the grid and
    // the bounds.
    svg += Legend() + Grid(axis) + BoundLines(axis, bounds, colors);
    for (int series = 0; series < ZoneSeriesCount; ++series) svg += SeriesPath(series, zones, axis);
    if (!zones.empty()) svg += UnreadableMarks(zones) + LbaTicks(zones);
    svg += Line(Left, Top, Left, Top + PlotHeight, "stroke=\"#333\"") +
           Line(Left, Top + PlotHeight, Left + PlotWidth, Top + PlotHeight, "stroke=\"#333\"") + "\n";
    svg += Text(Left + PlotWidth / 2.0, Height - 8, "middle", "LBA (первый в зоне)") +
           Text(14, Top + PlotHeight / 2.0, "middle", "мс",
                "transform=\"rotate(-90 14 " + Number(Top + PlotHeight / 2.0) + ")\"") +
           "\n";
    return svg + "</svg>\n";
}
