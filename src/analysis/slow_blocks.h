#pragma once
// The blocks slower than a threshold: merged into ranges, and as the
// filesystem blocks they touch (the bad-block list of `badblocks -o`).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lba_step.h"
#include "scan_record.h"
#include "unfilled_allocator.h"

// No initial values (TSlowRange{} is all zero): a list of hundreds of
// thousands is made without a first write of every one (TUnfilledAllocator).
struct TSlowRange {
    int32_t FirstIndex, LastIndex;  // records of the first and the last slow block
    int64_t FirstLba, LastLba;
    int64_t EndLba;  // LastLba + the log's step, once the step is known
    int32_t Slow;    // slow blocks in the range
    int64_t MaxTime;
    int32_t Blocks() const { return LastIndex - FirstIndex + 1; }  // records the range spans
};

// Merges the blocks with Time above over into ranges, record by record in
// file order: a slow block joins the range before it when it is at most gap
// records after that range's last slow block (gap 1: only neighbours).
// report(range) gets each finished range; EndLba is left to the caller.
class TSlowRangeMerger {
public:
    TSlowRangeMerger(int64_t over, int32_t gap) : over_(over), gap_(gap) {}

    template <class TReport>
    void Add(int32_t index, const TScanRecord& record, TReport&& report) {
        const int64_t time = record.Time;
        if (time <= over_) return;
        if (open_ && index - range_.LastIndex <= gap_) {
            range_.LastIndex = index;
            range_.LastLba = record.Lba;
            ++range_.Slow;
            if (time > range_.MaxTime) range_.MaxTime = time;
            return;
        }
        if (open_) report(range_);
        range_ = TSlowRange{index, index, record.Lba, record.Lba, 0, 1, time};
        open_ = true;
    }

    template <class TReport>
    void Finish(TReport&& report) {
        if (open_) report(range_);
        open_ = false;
    }

private:
    int64_t over_;
    int32_t gap_;
    TSlowRange range_{};
    bool open_ = false;
};

template <class TReport>
void ForEachSlowRange(const TScanRecord* records, int32_t count, int64_t over, int32_t gap, TReport&& report) {
    TSlowRangeMerger merger(over, gap);
    for (int32_t i = 0; i < count; ++i) merger.Add(i, records[i], report);
    merger.Finish(report);
}

struct TSlowScan {
    TLbaStep Step;
    std::vector<TSlowRange, TUnfilledAllocator<TSlowRange>> Ranges;
    int64_t SlowBlocks = 0;
};

// One pass on threads threads: the ranges and the log's step for their ends,
// the same for any thread count.
TSlowScan ScanSlowBlocks(const TScanRecord* records, int32_t count, int64_t over, int32_t gap, int threads);

// The limit ranges (gap 1) with the largest slowest time, slowest first; ties
// in file order. One pass on threads threads, the same for any count.
std::vector<TSlowRange> SlowestRanges(const TScanRecord* records, int32_t count, int64_t over, const TLbaStep& step,
                                      size_t limit, int threads);

// SlowestRanges as one part of a pass that does other work on the same
// records: Chunk for every chunk (numbered from 0 in file order, chunks of
// them) on the threads' shares, in any order; then Result. The same ranges
// for any chunks and threads.
class TSlowestRangesPass {
public:
    TSlowestRangesPass(const TScanRecord* records, int64_t over, size_t limit, int64_t chunks, int threads);
    ~TSlowestRangesPass();
    TSlowestRangesPass(const TSlowestRangesPass&) = delete;
    TSlowestRangesPass& operator=(const TSlowestRangesPass&) = delete;

    void Chunk(int share, int64_t chunk, int32_t begin, int32_t end);
    std::vector<TSlowRange> Result(const TLbaStep& step);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// Filesystem blocks touched by the slow scanned blocks, each scanned block
// covering step sectors from its LBA (at least one), as ascending disjoint
// inclusive intervals. Sizes are powers of two; LBAs below 0 are left out.
struct TBlockInterval {
    uint64_t First, Last;
};
std::vector<TBlockInterval> BadFilesystemBlocks(const TScanRecord* records, int32_t count, int64_t over,
                                                const TLbaStep& step, uint32_t sectorSize, uint32_t fsBlockSize);
