#pragma once
// The figures of the customer's report from one pass over the records on
// all threads: each chunk, while it is in the cache, feeds the summary's
// counters, the latency zones' bins, the map's cells and the slowest
// ranges' candidates in turn; a zone's ranks and a piece of the picture are
// made as soon as the chunks they need are done, while the other threads
// go on through the records. Each figure is what its own pass gives.
#include <cstdint>
#include <string>
#include <vector>

#include "latency_zones.h"
#include "log_summary.h"
#include "slow_blocks.h"
#include "surface_map.h"

struct TReportFigures {
    TLogSummary Summary;
    std::string MapPng;                     // MapPng's
    std::vector<TSlowRange> SlowestRanges;  // SlowestRanges' of the summary's step
    std::vector<TLatencyZone> Zones;        // LatencyZones'
};

struct TReportFigurePlan {
    TMapPlan Map;
    TCategoryBounds Bounds = DefaultBounds;
    TCategoryColors Colors = DefaultColors;
    int64_t SlowOver = 0;  // microseconds: the slowest ranges' blocks are slower
    size_t SlowestLimit = 0;
    int32_t Zones = DefaultZoneCount;
};

// The pass, then the figures that follow from it: Run, then Figures. A log
// of at least one record; the figures are the same for any threads.
class TReportPass {
public:
    TReportPass(const TScanRecord* records, int32_t count, const TReportFigurePlan& plan, int threads);
    void Run();
    TReportFigures Figures();

private:
    // The work that waits for chunks: the zones' ranks and the picture's pieces.
    struct TPiece {
        int64_t Needed;  // chunks
        bool Zone;
        int64_t Index;
    };
    std::vector<TPiece> Pieces() const;
    void DoPiece(int share, const TPiece& piece);

    int32_t count_;
    TReportFigurePlan plan_;
    int threads_;
    TSummaryPass summary_;
    TZonesPass zones_;
    TMapPass map_;
    TSlowestRangesPass slowest_;
};
