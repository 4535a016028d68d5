#pragma once
// The report's graph of the latency along the disk: inline SVG of the
// zones' median, 99 % and maximum on a logarithmic axis of milliseconds, the
// category bounds as dashed lines in the categories' colours, the zones that
// hold unreadable blocks marked under the axis.
#include <string>
#include <vector>

#include "categories.h"
#include "latency_zones.h"

// One path a series (median, p99, max: ids zone-median, zone-p99, zone-max),
// one point a zone with times, broken where a zone has none.
std::string ZoneGraphSvg(const std::vector<TLatencyZone>& zones, const TCategoryBounds& bounds,
                         const TCategoryColors& colors);
