#include "zone_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "html_report.h"
#include "number_text.h"

namespace {

constexpr int Left = 70, Right = 60, Top = 34, PlotHeight = 280, Bottom = 56, PlotWidth = 900;
constexpr int Width = Left + PlotWidth + Right, Height = Top + PlotHeight + Bottom;
constexpr int FiniteBounds = CategoryCount - 1;

struct TSeries {
    const char* Id;
    const char* Label;
    const char* Color;
    int64_t TLatencyZone::*Time;
};
const TSeries Series[] = {
    {"zone-median", "медиана", "#0077CC", &TLatencyZone::MedianTime},
    {"zone-p99", "99%", "#FF8C00", &TLatencyZone::P99Time},
    {"zone-max", "максимум", "#CC00CC", &TLatencyZone::MaxTime},
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The decades of milliseconds the axis spans: from the one at or below the
// least positive time (a time of 0 or below sits on the axis's floor, at
// 1 µs at least) to the one at or above the largest, the bounds included.
struct TLogAxis {
    int Low = 0, High = 1;  // powers of ten of milliseconds
    double Y(int64_t microseconds) const {
        const double ms = std::max(double(microseconds) / 1000.0, std::pow(10.0, Low));
        return Top + PlotHeight - (std::log10(ms) - Low) / (High - Low) * PlotHeight;
    }
};

TLogAxis AxisOf(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds) {
    int64_t least = INT64_MAX, largest = 1;
    const auto take = [&](int64_t time) {
        if (time > 0) least = std::min(least, time);
        largest = std::max(largest, time);
    };
    for (const TLatencyZone& zone : zones)
        if (zone.HasTimes)
            for (const TSeries& series : Series) take(zone.*series.Time);
    for (int c = 0; c < FiniteBounds; ++c) take(bounds[size_t(c)]);
    TLogAxis axis;
    axis.Low = std::max(-3, int(std::floor(std::log10(double(std::min(least, largest)) / 1000.0))));
    axis.High = std::max(axis.Low + 1, int(std::ceil(std::log10(double(largest) / 1000.0) - 1e-9)));
    return axis;
}

std::string DecadeText(int power) {
    if (power >= 0) return "1" + std::string(size_t(power), '0');
    return "0." + std::string(size_t(-power - 1), '0') + "1";
}

double ZoneX(size_t zone, size_t zones) { return Left + (double(zone) + 0.5) * PlotWidth / double(zones); }

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
    return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" + Number(y2) +
           "\" " + attributes + "/>";
}

std::string Text(double x, double y, const std::string& anchor, const std::string& text,
                 const std::string& attributes = "") {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor + "\"" +
           (attributes.empty() ? "" : " " + attributes) + ">" + text + "</text>";
}

std::string Grid(const TLogAxis& axis) {
    std::string svg;
    for (int power = axis.Low; power <= axis.High; ++power) {
        const double y = Top + PlotHeight - double(power - axis.Low) / (axis.High - axis.Low) * PlotHeight;
        svg += Line(Left, y, Left + PlotWidth, y, "stroke=\"#E4E4E4\"") +
               Text(Left - 6, y + 4, "end", DecadeText(power)) + "\n";
    }
    return svg;
}

std::string BoundLines(const TLogAxis& axis, const TCategoryBounds& bounds, const TCategoryColors& colors) {
    std::string svg;
    for (int c = 0; c < FiniteBounds; ++c) {
        const double y = axis.Y(bounds[size_t(c)]);
        const std::string color = CssColor(colors[size_t(c)]);
        svg += Line(Left, y, Left + PlotWidth, y, "class=\"bound\" stroke=\"" + color + "\" stroke-dasharray=\"6 4\"") +
               Text(Left + PlotWidth + 4, y + 4, "start", HtmlEscape(CategoryLabelUtf8(c, bounds)),
                    "fill=\"" + color + "\"") +
               "\n";
    }
    return svg;
}

std::string SeriesPath(const TSeries& series, const std::vector<TLatencyZone>& zones, const TLogAxis& axis) {
    std::string d;
    bool drawing = false;
    for (size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i].HasTimes) {
            drawing = false;
            continue;
        }
        d += (d.empty() ? "" : " ") + std::string(drawing ? "L" : "M") + Number(ZoneX(i, zones.size())) + "," +
             Number(axis.Y(zones[i].*series.Time));
        drawing = true;
    }
    return "<path id=\"" + std::string(series.Id) + "\" fill=\"none\" stroke=\"" + series.Color +
           "\" stroke-width=\"1.5\" d=\"" + d + "\"/>\n";
}

// A mark under the axis for each zone with unreadable blocks, full for one of nothing else.
std::string UnreadableMarks(const std::vector<TLatencyZone>& zones) {
    std::string svg;
    const double width = std::max(1.0, double(PlotWidth) / double(zones.size()));
    for (size_t i = 0; i < zones.size(); ++i) {
        const TLatencyZone& zone = zones[i];
        if (zone.Unreadable == 0) continue;
        svg += "<rect x=\"" + Number(ZoneX(i, zones.size()) - width / 2) + "\" y=\"" + Number(Top + PlotHeight + 2) +
               "\" width=\"" + Number(width) + "\" height=\"6\" fill=\"" + (zone.HasTimes ? "#F08080" : "#C00000") +
               "\"><title>LBA " + std::to_string(zone.FirstLba) + "–" + std::to_string(zone.LastLba) + ": нечитаемых " +
               std::to_string(zone.Unreadable) + " из " + std::to_string(zone.Records) + "</title></rect>";
    }
    return svg.empty() ? svg : svg + "\n";
}

std::string LbaTicks(const std::vector<TLatencyZone>& zones) {
    std::string svg;
    const size_t n = zones.size();
    for (size_t tick = 0; tick < 5; ++tick) {
        const size_t zone = std::min(n - 1, tick * (n - 1) / 4);
        if (tick > 0 && zone == std::min(n - 1, (tick - 1) * (n - 1) / 4)) continue;
        const double x = ZoneX(zone, n);
        svg += Line(x, Top + PlotHeight, x, Top + PlotHeight + 10, "stroke=\"#333\"") +
               Text(x, Top + PlotHeight + 24, "middle", std::to_string(zones[zone].FirstLba));
    }
    return svg + "\n";
}

std::string Legend() {
    std::string svg;
    double x = Left;
    for (const TSeries& series : Series) {
        svg += Line(x, 14, x + 24, 14, "stroke=\"" + std::string(series.Color) + "\" stroke-width=\"2\"") +
               Text(x + 30, 18, "start", series.Label);
        x += 120;
    }
    return svg + "\n";
}

}  // namespace

std::string ZoneGraphSvg(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds,
                         const TCategoryColors& colors) {
    const TLogAxis axis = AxisOf(zones, bounds);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"zones\" width=\"" + std::to_string(Width) +
                      "\" height=\"" + std::to_string(Height) + "\" font-size=\"11\" font-family=\"sans-serif\">\n";
    svg += Legend() + Grid(axis) + BoundLines(axis, bounds, colors);
    for (const TSeries& series : Series) svg += SeriesPath(series, zones, axis);
    if (!zones.empty()) svg += UnreadableMarks(zones) + LbaTicks(zones);
    svg += Line(Left, Top, Left, Top + PlotHeight, "stroke=\"#333\"") +
           Line(Left, Top + PlotHeight, Left + PlotWidth, Top + PlotHeight, "stroke=\"#333\"") + "\n";
    svg += Text(Left + PlotWidth / 2.0, Height - 8, "middle", "LBA (первый в зоне)") +
           Text(14, Top + PlotHeight / 2.0, "middle", "мс",
                "transform=\"rotate(-90 14 " + Number(Top + PlotHeight / 2.0) + ")\"") +
           "\n";
    return svg + "</svg>\n";
}
