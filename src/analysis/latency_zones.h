#pragma once
// The latency along the disk: the log cut into zones of equal record count,
// each with the nearest-rank median and 99th percentile and the maximum of
// its times, as `zelkstat zones` prints them and the report draws them.
// Unreadable blocks are counted apart and left out of the times.
#include <cstdint>
#include <vector>

#include "scan_record.h"

constexpr int32_t DefaultZoneCount = 200;
constexpr int32_t MaxZoneCount = 100000;

struct TLatencyZone {
    int32_t FirstIndex = 0, Records = 0;               // the zone's records in the log
    int64_t FirstLba = 0, LastLba = 0;                 // of its first and its last record
    int32_t Unreadable = 0;                            // records of UnreadableBlockTime
    bool HasTimes = false;                             // false: every block of the zone unreadable
    int64_t MedianTime = 0, P99Time = 0, MaxTime = 0;  // microseconds, when HasTimes
};

// The zones a log of records is cut into: zones, or one a record in a log
// of fewer records (none for none).
int32_t ZoneCountFor(int32_t records, int32_t zones);

// zones from 1 to MaxZoneCount; each zone holds count / ZoneCountFor records,
// the last one also the rest. The zones are computed on threads threads,
// each whole on one, so the result is the same for any count.
std::vector<TLatencyZone> LatencyZones(const TScanRecord* records, int32_t count, int32_t zones, int threads);
