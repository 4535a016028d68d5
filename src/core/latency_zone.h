#pragma once
// The figures of one zone of the latency along the disk (analysis's
// latency_zones computes them; the report's graph and the viewer's pane draw them).
#include <cstdint>

struct TLatencyZone {
    int32_t FirstIndex = 0, Records = 0;               // the zone's records in the log
    int64_t FirstLba = 0, LastLba = 0;                 // of its first and its last record
    int32_t Unreadable = 0;                            // records of UnreadableBlockTime
    bool HasTimes = false;                             // false: every block of the zone unreadable
    int64_t MedianTime = 0, P99Time = 0, MaxTime = 0;  // microseconds, when HasTimes
};
