#pragma once
// What `zelkstat summary` reports about one log, from one counting pass (the
// time counters, which give the viewer's category tally as well, and the
// extremes, sums and steps, block by block) and, when a percentile lies in a
// bin wider than one value beyond the exact counters, passes that count only there.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "categories.h"
#include "lba_step.h"
#include "scan_record.h"
#include "kept_blocks.h"

struct TLogSummary {
    int32_t Records = 0;
    int64_t FirstLba = 0, LastLba = 0;
    TLbaStep Step;
    bool Rising = true;  // every LBA above the one before
    std::array<int32_t, CategoryCount> Counts{};  // of every block, the unreadable ones too
    TCategoryBounds Bounds = DefaultBounds;       // the categories counted by
    // The blocks of UnreadableBlockTime: counted in their category, left out
    // of every time below, which are those of the read blocks (all 0 when
    // none was read).
    int32_t Unreadable = 0;
    int64_t MinTime = 0, MaxTime = 0;
    int64_t MedianTime = 0, P99Time = 0, P999Time = 0;  // nearest rank
    long double MeanTime = 0;                           // microseconds
    int32_t SlowestIndex = 0;                           // the first read record of the largest time
    int64_t SlowestLba = 0;
    std::vector<uint32_t> Histogram;  // TimeBinCount counts of all the times, for the report

    int32_t ReadBlocks() const { return Records - Unreadable; }
};

// Records must be at least 1; the pass runs on threads threads (RunChunks),
// with the same result for any count. Its scratch memory comes from pool, or
// from one of the call's own without it: a caller that summarizes again and
// again keeps one.
TLogSummary SummarizeLog(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds, int threads,
                         TKeptBlocks* pool = nullptr);

// Several logs read side by side, the threads shared among them
// (RunChunksOfInputs): their summaries in the order given.
struct TLogRecords {
    const TScanRecord* Records;
    int32_t Count;  // at least 1
};
std::vector<TLogSummary> SummarizeLogs(const std::vector<TLogRecords>& logs, const TCategoryBounds& bounds,
                                       int threads, TKeptBlocks* pool = nullptr);

// SummarizeLog as one part of a pass that does other work on the same
// records: Chunk for every chunk of chunkRecords records (the last one
// shorter) on the threads' shares, in any order, FinishShare by every thread
// that took a chunk, on that thread, once it has none left; then Result.
// The summary is SummarizeLog's for any chunk size and thread count.
class TSummaryPass {
public:
    TSummaryPass(const TLogRecords& log, const TCategoryBounds& bounds, int threads, int32_t chunkRecords,
                 TKeptBlocks* pool = nullptr);
    ~TSummaryPass();
    TSummaryPass(const TSummaryPass&) = delete;
    TSummaryPass& operator=(const TSummaryPass&) = delete;

    void Chunk(int share, int64_t chunk, int32_t begin, int32_t end);
    void FinishShare(int share);
    TLogSummary Result();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
