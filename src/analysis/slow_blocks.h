#pragma once
// The blocks slower than a threshold: merged into ranges, and as the
// filesystem blocks they touch (the bad-block list of `badblocks -o`).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lba_step.h"
#include "scan_record.h"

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

// The least and largest of the columns of some ranges: a table's widths
// follow from these without a look at every row.
struct TSlowSpan {
    struct TField {
        int64_t Least = INT64_MAX, Largest = INT64_MIN;
        void Add(int64_t value) {
            Least = std::min(Least, value);
            Largest = std::max(Largest, value);
        }
        void Add(const TField& other) {
            Least = std::min(Least, other.Least);
            Largest = std::max(Largest, other.Largest);
        }
    };
    TField FirstLba, LastLba, EndLba, Blocks, Slow, MaxTime;

    // Inline: a scan adds each of its ranges as it closes them.
    void Add(const TSlowRange& range) {
        FirstLba.Add(range.FirstLba);
        LastLba.Add(range.LastLba);
        Blocks.Add(range.Blocks());
        Slow.Add(range.Slow);
        MaxTime.Add(range.MaxTime);
    }
    void Add(const TSlowSpan& other) {
        FirstLba.Add(other.FirstLba);
        LastLba.Add(other.LastLba);
        EndLba.Add(other.EndLba);
        Blocks.Add(other.Blocks);
        Slow.Add(other.Slow);
        MaxTime.Add(other.MaxTime);
    }
};

// The ranges of a scan in the parts that its chunks found them in, never
// copied into one list (a list of millions would fault in its pages anew).
// EndLba is not kept: a visit gives it from LastLba and the scan's step.
class TSlowRangeList {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A search among the parts; Visit goes through many in order.
    TSlowRange operator[](size_t index) const;

    // The ranges [from, end) of part after those so far; span is theirs but for EndLba.
    void AppendPart(std::vector<TSlowRange>&& part, size_t from, const TSlowSpan& span);
    // The step for the ends, once the parts are in.
    void SetStep(const TLbaStep& step);

    // The columns' extremes over all the ranges, EndLba's too.
    const TSlowSpan& Span() const { return span_; }

    // visit(range) of the ranges [begin, end) in order.
    template <class TVisit>
    void Visit(size_t begin, size_t end, TVisit&& visit) const {
        for (size_t p = PartOf(begin); begin < end; ++p) {
            const TPart& part = parts_[p];
            const size_t partEnd = std::min(end, part.Start + part.Ranges.size() - part.From);
            for (size_t i = part.From + (begin - part.Start); begin < partEnd; ++i, ++begin) {
                TSlowRange range = part.Ranges[i];
                range.EndLba = EndLbaOf(range.LastLba, step_);
                visit(static_cast<const TSlowRange&>(range));
            }
        }
    }

private:
    struct TPart {
        std::vector<TSlowRange> Ranges;
        size_t From;   // the first of Ranges in the list
        size_t Start;  // the index of Ranges[From] in the list
    };
    size_t PartOf(size_t index) const;

    std::vector<TPart> parts_;
    size_t size_ = 0;
    TLbaStep step_;
    TSlowSpan span_;
};

struct TSlowScan {
    TLbaStep Step;
    TSlowRangeList Ranges;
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
