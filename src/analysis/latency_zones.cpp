#include "latency_zones.h"

#include <algorithm>

#include "parallel_chunks.h"
#include "time_ranks.h"

namespace {

// One zone's figures: one look at its records for the bins of their times,
// the unreadable ones and the largest read time, then the ranks from the
// bins (a further look only at the times of the bins that hold them).
// bins is the thread's scratch, reused from zone to zone.
TLatencyZone MeasureZone(const TScanRecord* records, int32_t first, int32_t size, std::vector<uint32_t>& bins) {
    TLatencyZone zone;
    zone.FirstIndex = first;
    zone.Records = size;
    zone.FirstLba = records[first].Lba;
    zone.LastLba = records[first + size - 1].Lba;
    bins.assign(TimeBinCount, 0);
    int64_t slowest = INT64_MIN;
    for (int32_t i = first; i < first + size; ++i) {
        const int64_t time = records[i].Time;
        ++bins[TimeBin(time)];
        if (time == UnreadableBlockTime)
            ++zone.Unreadable;
        else
            slowest = std::max(slowest, time);
    }
    const int64_t read = size - zone.Unreadable;
    if (read == 0) return zone;
    zone.HasTimes = true;
    const std::vector<int64_t> ranked = ReadTimesOfRanks(records + first, size, bins,
                                                         {NearestRank(read, 500), NearestRank(read, 990)},
                                                         zone.Unreadable);
    zone.MedianTime = ranked[0];
    zone.P99Time = ranked[1];
    zone.MaxTime = slowest;
    return zone;
}

}  // namespace

int32_t ZoneCountFor(int32_t records, int32_t zones) { return std::min(std::max(records, 0), zones); }

std::vector<TLatencyZone> LatencyZones(const TScanRecord* records, int32_t count, int32_t zones, int threads,
                                       TPassControl* control) {
    const int32_t made = ZoneCountFor(count, zones);
    std::vector<TLatencyZone> result(static_cast<size_t>(made));
    if (made == 0) return result;
    const int32_t size = count / made;
    std::vector<std::vector<uint32_t>> scratch(size_t(std::max(threads, 1)));
    TPassControl own;
    RunChunksInShares(
        made, 1, threads, control ? *control : own,
        [&](int share, int64_t zone, int64_t, int64_t) {
            const int32_t first = int32_t(zone) * size;
            const int32_t zoneRecords = zone + 1 == made ? count - first : size;
            result[size_t(zone)] = MeasureZone(records, first, zoneRecords, scratch[size_t(share)]);
        },
        [&](int share) { std::vector<uint32_t>().swap(scratch[size_t(share)]); });
    return result;
}
