#include "report_figures.h"

#include "parallel_chunks.h"

namespace {

// Records per chunk of the pass: 256 KiB, which stay in a core's own cache
// while each figure takes its look at them.
constexpr int32_t ReportChunkRecords = 32768;

}  // namespace

TReportPass::TReportPass(const TScanRecord* records, int32_t count, const TReportFigurePlan& plan, int threads)
    : count_(count), plan_(plan), threads_(threads),
      summary_({records, count}, plan.Bounds, threads, ReportChunkRecords), zones_(records, count, plan.Zones, threads),
      cells_(records, count, plan_.Map, plan_.Bounds),
      slowest_(records, plan.SlowOver, plan.SlowestLimit, ChunkCountOf(count, ReportChunkRecords), threads) {}

void TReportPass::Run() {
    TPassControl control;
    RunChunksInShares(
        count_, ReportChunkRecords, threads_, control,
        [&](int share, int64_t chunk, int64_t begin64, int64_t end64) {
            const int32_t begin = int32_t(begin64), end = int32_t(end64);
            summary_.Chunk(share, chunk, begin, end);
            zones_.Chunk(share, begin, end);
            cells_.Chunk(begin, end);
            slowest_.Chunk(share, chunk, begin, end);
        },
        [&](int share) {
            summary_.FinishShare(share);
            zones_.FinishShare(share);
        });
}

TReportFigures TReportPass::Figures() {
    TReportFigures figures;
    figures.Summary = summary_.Result();
    figures.Zones = zones_.Result();
    figures.Cells = cells_.Cells();
    figures.SlowestRanges = slowest_.Result(figures.Summary.Step);
    return figures;
}
