#include "report_figures.h"

#include <algorithm>

#include "parallel_chunks.h"

namespace {

// Records per look of the figures: 512 KiB, which stay in a core's own
// cache while each figure takes its look at them.
constexpr int32_t ReportChunkRecords = 32768;

// Looks per stretch that a thread takes: 2 MiB of the mapping, so that the
// threads' page faults seldom meet in one page table (whose lock they would
// wait for).
constexpr int32_t StretchChunks = 4;
constexpr int32_t StretchRecords = StretchChunks * ReportChunkRecords;

}  // namespace

TReportPass::TReportPass(const TScanRecord* records, int32_t count, const TReportFigurePlan& plan, int threads)
    : count_(count), plan_(plan), threads_(threads),
      summary_({records, count}, plan.Bounds, threads, ReportChunkRecords), zones_(records, count, plan.Zones, threads),
      map_(records, count, plan_.Map, plan_.Bounds, plan_.Colors, threads),
      slowest_(records, plan.SlowOver, plan.SlowestLimit, ChunkCountOf(count, ReportChunkRecords), threads) {}

// Both kinds in the order of the chunks they need, as the runner takes them.
std::vector<TReportPass::TPiece> TReportPass::Pieces() const {
    std::vector<TPiece> pieces;
    for (int32_t zone = 0; zone < zones_.Zones(); ++zone)
        pieces.push_back({ChunkCountOf(zones_.RecordsFor(zone), StretchRecords), true, zone});
    for (int64_t piece = 0; piece < map_.Pieces(); ++piece)
        pieces.push_back({ChunkCountOf(map_.RecordsFor(piece), StretchRecords), false, piece});
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TPiece& a, const TPiece& b) { return a.Needed < b.Needed; });
    return pieces;
}

void TReportPass::DoPiece(int share, const TPiece& piece) {
    if (piece.Zone)
        zones_.Measure(share, int32_t(piece.Index));
    else
        map_.Encode(piece.Index, share);
}

void TReportPass::Run() {
    const std::vector<TPiece> pieces = Pieces();
    const int64_t chunks = ChunkCountOf(count_, ReportChunkRecords);
    const int64_t stretches = ChunkCountOf(count_, StretchRecords);
    // The pieces' work grows with the records: a log of few stretches is no
    // work for more threads than those, whose start would cost more.
    const int threads = int(std::min<int64_t>(threads_, stretches));
    TPassControl control;
    RunChunksThenPieces(
        stretches, int64_t(pieces.size()), [&](int64_t piece) { return pieces[size_t(piece)].Needed; }, threads,
        control,
        [&](int share, int64_t stretch) {
            const int64_t last = std::min(chunks, (stretch + 1) * StretchChunks);
            for (int64_t chunk = stretch * StretchChunks; chunk < last; ++chunk) {
                const int32_t begin = int32_t(chunk * ReportChunkRecords);
                const int32_t end = std::min(count_, begin + ReportChunkRecords);
                summary_.Chunk(share, chunk, begin, end);
                zones_.Chunk(share, begin, end);
                map_.Chunk(begin, end);
                slowest_.Chunk(share, chunk, begin, end);
            }
        },
        [&](int share, int64_t piece) { DoPiece(share, pieces[size_t(piece)]); },
        [&](int share) { summary_.FinishShare(share); });
}

TReportFigures TReportPass::Figures() {
    TReportFigures figures;
    figures.Summary = summary_.Result();
    figures.Zones = zones_.Result();
    figures.MapPng = map_.Png();
    figures.SlowestRanges = slowest_.Result(figures.Summary.Step);
    return figures;
}
