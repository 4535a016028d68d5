#include "latency_zones.h"

#include <algorithm>

#include "parallel_chunks.h"
#include "time_ranks.h"

namespace {

// One zone's figures; times is the thread's scratch, reused from zone to zone.
TLatencyZone MeasureZone(const TScanRecord* records, int32_t first, int32_t size, std::vector<int64_t>& times) {
    TLatencyZone zone;
    zone.FirstIndex = first;
    zone.Records = size;
    zone.FirstLba = records[first].Lba;
    zone.LastLba = records[first + size - 1].Lba;
    times.clear();
    for (int32_t i = first; i < first + size; ++i) {
        const int64_t time = records[i].Time;
        if (time == UnreadableBlockTime)
            ++zone.Unreadable;
        else
            times.push_back(time);
    }
    if (times.empty()) return zone;
    zone.HasTimes = true;
    // The ranks rise, so each selection works on the part above the one before.
    const int64_t count = int64_t(times.size());
    const auto median = times.begin() + (NearestRank(count, 500) - 1);
    const auto p99 = times.begin() + (NearestRank(count, 990) - 1);
    std::nth_element(times.begin(), median, times.end());
    zone.MedianTime = *median;  // read before the next selection reorders the part from it on
    std::nth_element(median, p99, times.end());
    zone.P99Time = *p99;
    zone.MaxTime = *std::max_element(p99, times.end());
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
    std::vector<std::vector<int64_t>> scratch(size_t(std::max(threads, 1)));
    TPassControl own;
    RunChunksInShares(
        made, 1, threads, control ? *control : own,
        [&](int share, int64_t zone, int64_t, int64_t) {
            const int32_t first = int32_t(zone) * size;
            const int32_t zoneRecords = zone + 1 == made ? count - first : size;
            result[size_t(zone)] = MeasureZone(records, first, zoneRecords, scratch[size_t(share)]);
        },
        [&](int share) { std::vector<int64_t>().swap(scratch[size_t(share)]); });
    return result;
}
