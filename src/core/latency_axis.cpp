/*
 * Maps latencies onto a logarithmic axis of milliseconds. LatencyAxisOf picks whole decades that
 * enclose the zones' times and the finite category bounds, and Fraction then places a time between
 * those decades.
 */
#include "latency_axis.h"

#include <algorithm>
#include <climits>
#include <cmath>

const int64_t TLatencyZone::*const ZoneSeriesTimes[ZoneSeriesCount] = {&TLatencyZone::MedianTime,
                                                                       &TLatencyZone::P99Time, &TLatencyZone::MaxTime};
const uint32_t ZoneSeriesColors[ZoneSeriesCount] = {0xCC7700, 0x008CFF, 0xCC00CC};

double TLatencyAxis::Fraction(int64_t microseconds) const {
    // Raising the time to the floor keeps log10 away from 0 and negatives: with Low = -1, a time
    // of 0 counts as 0.1 ms and lands at 0.
    const double ms = std::max(double(microseconds) / 1000.0, std::pow(10.0, Low));
    return (std::log10(ms) - Low) / (High - Low);
}

TLatencyAxis LatencyAxisOf(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds) {
    int64_t least = INT64_MAX, largest = 1;
    const auto take = [&](int64_t time) {
        if (time > 0) least = std::min(least, time);
        largest = std::max(largest, time);
    };
    for (const TLatencyZone& zone : zones)
        if (zone.HasTimes)
            for (const auto time : ZoneSeriesTimes) take(zone.*time);
    for (int c = 0; c < CategoryCount - 1; ++c) take(bounds[size_t(c)]);
    TLatencyAxis axis;
    // With no positive time, least is still INT64_MAX and largest is 1, so the axis starts at -3.
    axis.Low = std::max(-3, int(std::floor(std::log10(double(std::min(least, largest)) / 1000.0))));
    // Subtracting 1e-9 keeps rounding noise from adding a decade above an exact power of ten; Low
    // + 1 keeps the divisor in Fraction above zero.
    axis.High = std::max(axis.Low + 1, int(std::ceil(std::log10(double(largest) / 1000.0) - 1e-9)));
    return axis;
}

std::string DecadeText(int power) {
    if (power >= 0) return "1" + std::string(size_t(power), '0');
    return "0." + std::string(size_t(-power - 1), '0') + "1";
}
