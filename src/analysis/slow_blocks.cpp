#include "slow_blocks.h"

#include <algorithm>

#include "block_scan.h"
#include "parallel_chunks.h"

namespace {

// Records per chunk of the pass on several threads: whole blocks.
constexpr int32_t ChunkRecords = 128 * ScanBlockRecords;

// One chunk's ranges, merged within the chunk only, and its step check.
struct TSlowChunk {
    std::vector<TSlowRange> Ranges;
    // Of the ranges between the first and the last, which no join changes.
    TSlowSpan InnerSpan;
    int64_t SlowBlocks = 0;
    uint64_t Step = 0;
    bool Steady = true;
    size_t From = 0;  // the first of Ranges not joined to a range before it
};

// The slow blocks of records [begin, end) merged into ranges within them,
// each finished range to keep, the LBAs checked against step in the same
// look at each block (steady: whether they all went on by it). Slow blocks
// are rare: the merger sees only the records of a group that holds one.
template <class TKeep>
void MergeChunkRanges(const TScanRecord* records, int32_t begin, int32_t end, int64_t over, int32_t gap,
                      uint64_t step, uint64_t previous, bool& steady, TKeep&& keep) {
    TSlowRangeMerger merger(over, gap);
    for (int32_t at = begin; at < end; at += ScanBlockRecords) {
        const int32_t size = std::min(end - at, ScanBlockRecords);
        MapAhead(records, at, begin, end, ScanLookAheadRecords);
        const TScanRecord* block = records + at;
        const TBlockScan scan = ScanBlock(block, size, over, step, previous);
        for (uint64_t groups = scan.SlowGroups; groups != 0; groups &= groups - 1) {
            const int32_t first = int32_t(__builtin_ctzll(groups)) * ScanGroupRecords;
            const int32_t last = std::min(size, first + ScanGroupRecords);
            for (int32_t i = first; i < last; ++i) merger.Add(at + i, block[i], keep);
        }
        steady = steady && scan.Steady;
        previous = uint64_t(block[size - 1].Lba);
    }
    merger.Finish(keep);
}

void ScanChunk(const TScanRecord* records, int32_t begin, int32_t end, int64_t over, int32_t gap, TSlowChunk& chunk) {
    uint64_t previous;
    ChunkStepCheck(records, begin, end, chunk.Step, previous);
    MergeChunkRanges(records, begin, end, over, gap, chunk.Step, previous, chunk.Steady, [&](const TSlowRange& range) {
        // The range before this one is no longer the last.
        if (chunk.Ranges.size() >= 2) chunk.InnerSpan.Add(chunk.Ranges.back());
        chunk.Ranges.push_back(range);
        chunk.SlowBlocks += range.Slow;
    });
}

// The span of a chunk's ranges in the whole list, once the joins are done.
TSlowSpan ListedSpan(const TSlowChunk& chunk) {
    TSlowSpan span = chunk.InnerSpan;
    if (chunk.Ranges.size() > chunk.From) {
        span.Add(chunk.Ranges[chunk.From]);
        span.Add(chunk.Ranges.back());
    }
    return span;
}

// A range that a chunk began joins the last one before it (open) when the
// merger, going on record by record, would have added its first slow block
// there; the chunk's ranges from From on are in the whole list.
void JoinChunk(TSlowChunk& chunk, TSlowRange*& open, int32_t gap) {
    std::vector<TSlowRange>& ranges = chunk.Ranges;
    chunk.From = 0;
    if (open && !ranges.empty() && ranges[0].FirstIndex - open->LastIndex <= gap) {
        open->LastIndex = ranges[0].LastIndex;
        open->LastLba = ranges[0].LastLba;
        open->Slow += ranges[0].Slow;
        open->MaxTime = std::max(open->MaxTime, ranges[0].MaxTime);
        chunk.From = 1;
    }
    if (ranges.size() > chunk.From) open = &ranges.back();
}

}  // namespace

TSlowScan ScanSlowBlocks(const TScanRecord* records, int32_t count, int64_t over, int32_t gap, int threads) {
    std::vector<TSlowChunk> chunks(size_t(ChunkCountOf(count, ChunkRecords)));
    TPassControl control;
    RunChunks(count, ChunkRecords, threads, control, [&](int64_t chunk, int64_t begin, int64_t end) {
        ScanChunk(records, int32_t(begin), int32_t(end), over, gap, chunks[size_t(chunk)]);
    });
    TSlowScan scan;
    TStepFinder step;
    TSlowRange* open = nullptr;
    for (size_t k = 0; k < chunks.size(); ++k) {
        const int32_t begin = int32_t(k) * ChunkRecords;
        step.AddChunk(records, begin, std::min(count, begin + ChunkRecords), chunks[k].Step, chunks[k].Steady);
        scan.SlowBlocks += chunks[k].SlowBlocks;
        JoinChunk(chunks[k], open, gap);
    }
    // The joins change the ranges that end a chunk: the parts go to the list after all of them.
    for (TSlowChunk& chunk : chunks) scan.Ranges.AppendPart(std::move(chunk.Ranges), chunk.From, ListedSpan(chunk));
    scan.Step = step.Finish(records, count);
    scan.Ranges.SetStep(scan.Step);
    return scan;
}

TSlowRange TSlowRangeList::operator[](size_t index) const {
    TSlowRange found{};
    Visit(index, index + 1, [&found](const TSlowRange& range) { found = range; });
    return found;
}

void TSlowRangeList::AppendPart(std::vector<TSlowRange>&& part, size_t from, const TSlowSpan& span) {
    if (from >= part.size()) return;
    const size_t count = part.size() - from;
    parts_.push_back({std::move(part), from, size_});
    size_ += count;
    span_.Add(span);
}

void TSlowRangeList::SetStep(const TLbaStep& step) {
    step_ = step;
    if (empty()) return;
    // Without a wrap past either end the ends keep the order of the last LBAs.
    const int64_t add = EndLbaOf(0, step);
    int64_t least, largest;
    if (!__builtin_add_overflow(span_.LastLba.Least, add, &least) &&
        !__builtin_add_overflow(span_.LastLba.Largest, add, &largest)) {
        span_.EndLba = {least, largest};
        return;
    }
    span_.EndLba = {};
    Visit(0, size_, [this](const TSlowRange& range) { span_.EndLba.Add(range.EndLba); });
}

size_t TSlowRangeList::PartOf(size_t index) const {
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), index,
                                        [](size_t i, const TPart& part) { return i < part.Start; });
    return size_t(after - parts_.begin()) - 1;
}

namespace {

// The order of the slowest ranges: the larger slowest time first, ties in
// file order. A total order (no two ranges begin at one record), so that
// any way of choosing the first few of a set gives the same few.
bool Slower(const TSlowRange& a, const TSlowRange& b) {
    return a.MaxTime != b.MaxTime ? a.MaxTime > b.MaxTime : a.FirstIndex < b.FirstIndex;
}

// The limit slowest of the ranges offered: a bounded heap, so that a log of
// millions of short ranges keeps only limit of them.
class TSlowestKept {
public:
    explicit TSlowestKept(size_t limit) : limit_(limit) {}

    void Offer(const TSlowRange& range) {
        if (kept_.size() < limit_) {
            kept_.push_back(range);
            std::push_heap(kept_.begin(), kept_.end(), Slower);
        } else if (limit_ > 0 && Slower(range, kept_.front())) {
            std::pop_heap(kept_.begin(), kept_.end(), Slower);
            kept_.back() = range;
            std::push_heap(kept_.begin(), kept_.end(), Slower);
        }
    }

    const std::vector<TSlowRange>& Kept() const { return kept_; }

    // What a block must be slower than for its range to be offered with a
    // chance: over until limit ranges are kept, then just below the least
    // kept one's slowest time (a tie may still win by its place).
    int64_t Least(int64_t over) const {
        if (kept_.size() < limit_ || limit_ == 0) return limit_ == 0 ? INT64_MAX : over;
        return std::max(over, kept_.front().MaxTime - 1);
    }

    // The kept ranges, slowest first.
    std::vector<TSlowRange> Sorted() {
        std::sort(kept_.begin(), kept_.end(), Slower);
        return std::move(kept_);
    }

private:
    size_t limit_;
    std::vector<TSlowRange> kept_;
};

// A chunk's first and last ranges, which may go on in the chunks beside it.
struct TChunkEdges {
    int32_t Ranges = 0;  // 0, 1 (First only) or 2 (First and Last apart)
    TSlowRange First{}, Last{};
};

// The range of consecutive slow blocks around the slow record at, within [low, high].
TSlowRange RangeAround(const TScanRecord* records, int32_t at, int32_t low, int32_t high, int64_t over) {
    int32_t first = at, last = at;
    int64_t slowest = records[at].Time;
    // Times by value: a log's records need not be aligned.
    for (int64_t time; first > low && (time = records[first - 1].Time) > over; --first) slowest = std::max(slowest, time);
    for (int64_t time; last < high && (time = records[last + 1].Time) > over; ++last) slowest = std::max(slowest, time);
    return TSlowRange{first, last, records[first].Lba, records[last].Lba, 0, last - first + 1, slowest};
}

// The first record of [begin, end) slower than over, or end.
int32_t FirstSlower(const TScanRecord* records, int32_t begin, int32_t end, int64_t over) {
    for (int32_t at = begin; at < end; at += ScanBlockRecords) {
        const int32_t size = std::min(end - at, ScanBlockRecords);
        const uint64_t groups = ScanBlock(records + at, size, over, 0, 0).SlowGroups;
        if (groups == 0) continue;
        const int32_t group = at + int32_t(__builtin_ctzll(groups)) * ScanGroupRecords;
        for (int32_t i = group;; ++i)
            if (records[i].Time > over) return i;
    }
    return end;
}

// The last record of [begin, end) slower than over, or begin - 1.
int32_t LastSlower(const TScanRecord* records, int32_t begin, int32_t end, int64_t over) {
    for (int32_t blockEnd = end; blockEnd > begin; blockEnd -= ScanBlockRecords) {
        const int32_t at = std::max(begin, blockEnd - ScanBlockRecords);
        const uint64_t groups = ScanBlock(records + at, blockEnd - at, over, 0, 0).SlowGroups;
        if (groups == 0) continue;
        const int32_t group = at + (63 - int32_t(__builtin_clzll(groups))) * ScanGroupRecords;
        for (int32_t i = std::min(blockEnd, group + ScanGroupRecords) - 1;; --i)
            if (records[i].Time > over) return i;
    }
    return begin - 1;
}

// The ranges wholly inside [begin, end), whose neighbours begin - 1 and end
// are not slow, offered to kept: only those with a block at least as slow
// as the least kept one can take its place, so the look for them rises as
// kept fills, and the few records it finds are followed to their ranges.
void OfferInnerRanges(const TScanRecord* records, int32_t begin, int32_t end, int64_t over, TSlowestKept& kept) {
    for (int32_t at = begin; at < end;) {
        const int32_t found = FirstSlower(records, at, end, kept.Least(over));
        if (found == end) return;
        const TSlowRange range = RangeAround(records, found, begin, end - 1, over);
        kept.Offer(range);
        at = range.LastIndex + 2;  // the record after a range is not slow
    }
}

// A chunk's edges, and its ranges between them offered to the thread's kept.
void ScanSlowestChunk(const TScanRecord* records, int32_t begin, int32_t end, int64_t over, TChunkEdges& edges,
                      TSlowestKept& kept) {
    const int32_t first = FirstSlower(records, begin, end, over);
    if (first == end) return;
    edges.First = RangeAround(records, first, begin, end - 1, over);
    edges.Ranges = 1;
    const int32_t last = LastSlower(records, edges.First.LastIndex + 1, end, over);
    if (last <= edges.First.LastIndex) return;
    edges.Last = RangeAround(records, last, edges.First.LastIndex + 1, end - 1, over);
    edges.Ranges = 2;
    OfferInnerRanges(records, edges.First.LastIndex + 2, edges.Last.FirstIndex - 1, over, kept);
}

// Offers a range that a chunk ended with, or the one it began with, to
// those before it: it continues the open range when it begins next to it.
void JoinEdge(const TSlowRange& range, bool& open, TSlowRange& last, TSlowestKept& kept) {
    if (open && range.FirstIndex - last.LastIndex <= 1) {
        last.LastIndex = range.LastIndex;
        last.LastLba = range.LastLba;
        last.Slow += range.Slow;
        last.MaxTime = std::max(last.MaxTime, range.MaxTime);
        return;
    }
    if (open) kept.Offer(last);
    last = range;
    open = true;
}

}  // namespace

// Each thread keeps the slowest of the whole ranges of its chunks, so a log
// of millions of short ranges gives a few candidates per thread; the chunks'
// edges are joined in order after the threads have stopped.
struct TSlowestRangesPass::TState {
    const TScanRecord* Records;
    int64_t Over;
    size_t Limit;
    std::vector<TChunkEdges> Edges;
    std::vector<TSlowestKept> Shares;
};

TSlowestRangesPass::TSlowestRangesPass(const TScanRecord* records, int64_t over, size_t limit, int64_t chunks,
                                       int threads)
    : state_(new TState{records, over, limit, std::vector<TChunkEdges>(size_t(chunks)),
                        std::vector<TSlowestKept>(size_t(std::max(threads, 1)), TSlowestKept(limit))}) {}

TSlowestRangesPass::~TSlowestRangesPass() = default;

void TSlowestRangesPass::Chunk(int share, int64_t chunk, int32_t begin, int32_t end) {
    ScanSlowestChunk(state_->Records, begin, end, state_->Over, state_->Edges[size_t(chunk)],
                     state_->Shares[size_t(share)]);
}

std::vector<TSlowRange> TSlowestRangesPass::Result(const TLbaStep& step) {
    TSlowestKept kept(state_->Limit);
    for (const TSlowestKept& share : state_->Shares)
        for (const TSlowRange& range : share.Kept()) kept.Offer(range);
    bool open = false;
    TSlowRange last{};
    for (const TChunkEdges& chunk : state_->Edges) {
        if (chunk.Ranges > 0) JoinEdge(chunk.First, open, last, kept);
        if (chunk.Ranges > 1) JoinEdge(chunk.Last, open, last, kept);
    }
    if (open) kept.Offer(last);
    std::vector<TSlowRange> slowest = kept.Sorted();
    for (TSlowRange& r : slowest) r.EndLba = EndLbaOf(r.LastLba, step);
    return slowest;
}

std::vector<TSlowRange> SlowestRanges(const TScanRecord* records, int32_t count, int64_t over, const TLbaStep& step,
                                      size_t limit, int threads) {
    TSlowestRangesPass pass(records, over, limit, ChunkCountOf(count, ChunkRecords), threads);
    TPassControl control;
    RunChunksInShares(
        count, ChunkRecords, threads, control,
        [&](int share, int64_t chunk, int64_t begin, int64_t end) {
            pass.Chunk(share, chunk, int32_t(begin), int32_t(end));
        },
        nullptr);
    return pass.Result(step);
}

namespace {

// Sectors [first, last] in filesystem blocks; false when out of range.
bool ToFilesystemBlocks(uint64_t first, uint64_t last, uint32_t sectorSize, uint32_t fsBlockSize,
                        TBlockInterval& blocks) {
    if (fsBlockSize >= sectorSize) {
        const uint64_t ratio = fsBlockSize / sectorSize;
        blocks = {first / ratio, last / ratio};
        return true;
    }
    const uint64_t ratio = sectorSize / fsBlockSize;
    if (last >= UINT64_MAX / ratio) return false;
    blocks = {first * ratio, (last + 1) * ratio - 1};
    return true;
}

}  // namespace

std::vector<TBlockInterval> BadFilesystemBlocks(const TScanRecord* records, int32_t count, int64_t over,
                                                const TLbaStep& step, uint32_t sectorSize, uint32_t fsBlockSize) {
    const uint64_t sectors = step.Known && step.Step > 0 ? uint64_t(step.Step) : 1;
    std::vector<TBlockInterval> intervals;
    for (int32_t i = 0; i < count; ++i) {
        if (records[i].Time <= over) continue;
        const int64_t lba = records[i].Lba;
        const uint64_t lastSector = uint64_t(lba) + sectors - 1;
        if (lba < 0 && int64_t(lastSector) < 0) continue;  // wholly before sector 0
        const uint64_t firstSector = lba < 0 ? 0 : uint64_t(lba);
        TBlockInterval blocks;
        if (!ToFilesystemBlocks(firstSector, lastSector, sectorSize, fsBlockSize, blocks)) continue;
        // Neighbouring slow blocks of a rising log extend the last interval.
        if (!intervals.empty() && blocks.First >= intervals.back().First && blocks.First <= intervals.back().Last + 1)
            intervals.back().Last = std::max(intervals.back().Last, blocks.Last);
        else
            intervals.push_back(blocks);
    }
    std::sort(intervals.begin(), intervals.end(),
              [](const TBlockInterval& a, const TBlockInterval& b) { return a.First < b.First; });
    std::vector<TBlockInterval> merged;
    for (const TBlockInterval& b : intervals) {
        if (!merged.empty() && b.First <= merged.back().Last + 1)
            merged.back().Last = std::max(merged.back().Last, b.Last);
        else
            merged.push_back(b);
    }
    return merged;
}
