#pragma once
// The figures of the customer's report from one pass over the records on
// all threads: each chunk, while it is in the cache, feeds the summary's
// counters, the latency zones' bins, the map's cells and the slowest
// ranges' candidates in turn. Each figure is what its own pass gives.
#include <cstdint>
#include <vector>

#include "latency_zones.h"
#include "log_summary.h"
#include "slow_blocks.h"
#include "surface_map.h"

struct TReportFigures {
    TLogSummary Summary;
    std::vector<uint8_t> Cells;             // MapCells'
    std::vector<TSlowRange> SlowestRanges;  // SlowestRanges' of the summary's step
    std::vector<TLatencyZone> Zones;        // LatencyZones'
};

struct TReportFigurePlan {
    TMapPlan Map;
    TCategoryBounds Bounds = DefaultBounds;
    int64_t SlowOver = 0;  // microseconds: the slowest ranges' blocks are slower
    size_t SlowestLimit = 0;
    int32_t Zones = DefaultZoneCount;
};

// The pass, then what follows from it: Run, then Figures. A log of at least
// one record; the figures are the same for any threads.
class TReportPass {
public:
    TReportPass(const TScanRecord* records, int32_t count, const TReportFigurePlan& plan, int threads);
    void Run();
    TReportFigures Figures();

private:
    int32_t count_;
    TReportFigurePlan plan_;
    int threads_;
    TSummaryPass summary_;
    TZonesPass zones_;
    TMapCellsPass cells_;
    TSlowestRangesPass slowest_;
};
