#pragma once
// The logarithmic axis of milliseconds that the latency along the disk is
// drawn on, in the report's graph and in the viewer's pane alike, and the
// three series both draw.
#include <cstdint>
#include <string>
#include <vector>

#include "categories.h"
#include "latency_zone.h"

// The median, the 99th percentile and the maximum, in that order.
constexpr int ZoneSeriesCount = 3;
extern const int64_t TLatencyZone::*const ZoneSeriesTimes[ZoneSeriesCount];
extern const uint32_t ZoneSeriesColors[ZoneSeriesCount];  // 0x00BBGGRR
// The mark of a zone with unreadable blocks under the axis, and of one with nothing else.
constexpr uint32_t PartlyUnreadableZoneColor = 0x8080F0, UnreadableZoneColor = 0x0000C0;

// The decades the axis spans: from the one at or below the least positive
// time (a time of 0 or below sits on the floor, 1 µs at least) to the one at
// or above the largest, the finite bounds included.
struct TLatencyAxis {
    int Low = 0, High = 1;  // powers of ten of milliseconds
    // Where a time sits on the axis: 0 at the floor, 1 at the top.
    double Fraction(int64_t microseconds) const;
    double DecadeFraction(int power) const { return double(power - Low) / (High - Low); }
};

TLatencyAxis LatencyAxisOf(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds);

// A decade's label in milliseconds: "0.001" … "0.1", "1", "10", "1000".
std::string DecadeText(int power);

// Where zone's middle sits across the plot, 0 to 1, of zones zones.
inline double ZoneMiddleFraction(size_t zone, size_t zones) { return (double(zone) + 0.5) / double(zones); }
