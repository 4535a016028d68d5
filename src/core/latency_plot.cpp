/*
 * Turns zones and category bounds into pixel geometry and words the text of a zone. PlotLatency
 * derives the axis first, because the series, the decades and the bounds all go through it and
 * then through PlotY, which keeps points and lines on one scale. Across the plot, a zone's place
 * depends on its index and the number of zones, not on its LBAs.
 */
#include "latency_plot.h"

#include <algorithm>
#include <cmath>

#include "main_window_text.h"

namespace {

int ZoneLeftX(const TPlotArea& area, size_t zone, size_t zones) {
    // The product is taken in 64 bits and divided last, so neighbouring zones share an edge: 3
    // zones over a Width of 100 have edges at 0, 33, 66 and 100.
    return area.Left + int(int64_t(zone) * area.Width / int64_t(zones));
}

std::vector<std::vector<TPlotPoint>> SeriesRuns(const std::vector<TLatencyZone>& zones, const TLatencyAxis& axis,
                                                const TPlotArea& area, int series) {
    std::vector<std::vector<TPlotPoint>> runs;
    bool drawing = false;
    for (size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i].HasTimes) {
            drawing = false;
            continue;
        }
        // A run opens at the first zone with times after a gap or at the start, so runs.back()
        // exists below and no run is empty.
        if (!drawing) runs.emplace_back();
        runs.back().push_back(
            {ZoneMiddleX(area, i, zones.size()), PlotY(area, axis.Fraction(zones[i].*ZoneSeriesTimes[series]))});
        drawing = true;
    }
    return runs;
}

std::wstring TimeText(int64_t microseconds, const std::wstring& separator) {
    std::wstring text;
    // Asking for "." gives one known character to look for; the wide separator then goes in whole,
    // whatever its length.
    for (char c : MillisecondsText(microseconds, ".")) {
        if (c == '.')
            text += separator;
        else
            text += wchar_t(c);
    }
    return text + L" мс";
}

}  // namespace

TPlotArea LatencyPlotArea(int width, int height, int line) {
    // The top decade's label sits under the legend, half a line above the plot.
    const int left = line * 2 + 12, right = line * 3, top = line * 2 + 4, bottom = line + 12;
    // A pane too small for its margins still gets a plot of 1 x 1, so ZoneAtX does not divide by a
    // zero Width.
    return {left, top, std::max(1, width - left - right), std::max(1, height - top - bottom)};
}

int PlotY(const TPlotArea& area, double fraction) {
    const double clamped = std::min(1.0, std::max(0.0, fraction));
    // Rows grow downwards, so the fraction is taken from the bottom row: with Height 101, 0.25
    // gives Top + 75.
    return area.Top + area.Height - 1 - int(std::lround(clamped * (area.Height - 1)));
}

int ZoneMiddleX(const TPlotArea& area, size_t zone, size_t zones) {
    return area.Left + int(std::floor(ZoneMiddleFraction(zone, zones) * area.Width));
}

int32_t ZoneAtX(const TPlotArea& area, int x, size_t zones) {
    if (zones == 0 || x < area.Left || x >= area.Left + area.Width) return -1;
    // With 3 zones over a Width of 100, the column 50 past Left gives 150 / 100, zone 1.
    return int32_t(int64_t(x - area.Left) * int64_t(zones) / area.Width);
}

TLatencyPlot PlotLatency(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds, const TPlotArea& area) {
    TLatencyPlot plot;
    plot.Axis = LatencyAxisOf(zones, bounds);
    for (int series = 0; series < ZoneSeriesCount; ++series)
        plot.Runs[series] = SeriesRuns(zones, plot.Axis, area, series);
    for (int power = plot.Axis.Low; power <= plot.Axis.High; ++power)
        plot.DecadeY.push_back(PlotY(area, plot.Axis.DecadeFraction(power)));
    for (int c = 0; c < CategoryCount - 1; ++c) plot.BoundY[c] = PlotY(area, plot.Axis.Fraction(bounds[size_t(c)]));
    for (size_t i = 0; i < zones.size(); ++i)
        if (zones[i].Unreadable > 0) {
            const int left = ZoneLeftX(area, i, zones.size());
            // When there are more zones than columns, both edges can fall on one pixel; left + 1
            // keeps the mark visible.
            plot.Unreadable.push_back(
                {left, std::max(left + 1, ZoneLeftX(area, i + 1, zones.size())), !zones[i].HasTimes});
        }
    return plot;
}

std::wstring ZoneFiguresText(const TLatencyZone& zone, const std::wstring& decimalSeparator) {
    std::wstring text = L"LBA " + std::to_wstring(zone.FirstLba) + L"\u2013" + std::to_wstring(zone.LastLba) + L": ";
    if (!zone.HasTimes)
        return text + L"нечитаемых " + std::to_wstring(zone.Unreadable) + L" из " + std::to_wstring(zone.Records) +
               L", времени нет";
    text += L"медиана " + TimeText(zone.MedianTime, decimalSeparator) + L", 99% " +
            TimeText(zone.P99Time, decimalSeparator) + L", макс. " + TimeText(zone.MaxTime, decimalSeparator);
    if (zone.Unreadable > 0) text += L", нечитаемых " + std::to_wstring(zone.Unreadable);
    return text;
}
