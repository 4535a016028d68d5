#include "block_search.h"

#include <algorithm>
#include <atomic>

#include "parallel_chunks.h"

namespace {

int32_t FirstInRange(const TScanRecord* records, int32_t begin, int32_t end, TTimeRange range) {
    // First <= t <= Last as the unsigned t - First <= Last - First.
    const uint64_t first = uint64_t(range.First), span = uint64_t(range.Last) - first;
    int32_t i = begin;
    // Groups of records are tested without a branch each, so that a stretch without a
    // match runs at the speed of a plain pass; the group with a match is walked one by one.
    // The compare is written as the borrow of span - d in bit 63 (Hacker's Delight 2-13),
    // which vectorises where the processor has no unsigned 64-bit compare.
    constexpr int32_t Group = 64;
    for (; end - i >= Group; i += Group) {
        uint64_t inRange = 0;
        for (int32_t j = 0; j < Group; ++j) {
            const uint64_t d = uint64_t(records[i + j].Time) - first;
            const uint64_t borrow = (~span & d) | (~(span ^ d) & (span - d));
            inRange |= ~borrow;
        }
        if (inRange >> 63) break;
    }
    for (; i < end; ++i)
        if (uint64_t(records[i].Time) - first <= span) return i;
    return -1;
}

// Records per chunk of the search on several threads: small enough that a
// match near the start stops the threads after a few chunks each.
constexpr int64_t SearchChunkRecords = int64_t(1) << 16;

// The first match at [begin, end) of the search's order (start..count-1, then
// 0..start-1), as its place in that order, or -1.
int64_t FirstInOrder(const TScanRecord* records, int32_t count, int32_t start, int64_t begin, int64_t end,
                     TTimeRange range) {
    const int64_t tail = count - start;  // the places before the wrap
    if (begin < tail) {
        const int32_t found = FirstInRange(records, int32_t(start + begin), int32_t(start + std::min(end, tail)), range);
        if (found >= 0) return found - start;
        if (end <= tail) return -1;
        begin = tail;
    }
    const int32_t found = FirstInRange(records, int32_t(begin - tail), int32_t(end - tail), range);
    return found >= 0 ? tail + found : -1;
}

}  // namespace

TTimeRange CategoryTimeRange(const TCategoryBounds& bounds, int k) {
    const int64_t last = bounds[k - 1];
    if (k == 1) return {INT64_MIN, last};
    // ClassifyTime takes the first bound not below the time, so category k
    // gets only times above every bound before it.
    const int64_t lower = *std::max_element(bounds.begin(), bounds.begin() + (k - 1));
    if (lower >= last) return {1, 0};
    return {lower + 1, last};
}

int32_t SearchStartIndex(int32_t topRow, int32_t maxTopRow, int32_t blocksPerRow, int32_t recordCount) {
    const int64_t row = topRow < maxTopRow ? int64_t(topRow) + 1 : 0;
    const int64_t start = row * blocksPerRow;
    return start >= recordCount ? 0 : int32_t(start);
}

int32_t FindRecordInRange(const TScanRecord* records, int32_t count, int32_t start, TTimeRange range, int threads) {
    if (range.First > range.Last || count <= 0) return -1;
    // Chunks are taken in the search's order, so when one finds a match every
    // chunk before it is taken already: the pass stops taking more, those
    // under way end, and the nearest of their matches wins.
    std::atomic<int64_t> nearest{count};
    TPassControl control;
    RunChunks(count, SearchChunkRecords, threads, control, [&](int64_t, int64_t begin, int64_t end) {
        const int64_t found = FirstInOrder(records, count, start, begin, end, range);
        if (found < 0) return;
        for (int64_t seen = nearest.load(); found < seen && !nearest.compare_exchange_weak(seen, found);) {
        }
        control.Cancelled = true;
    });
    const int64_t place = nearest.load();
    if (place == count) return -1;
    return int32_t((start + place) % count);
}

int32_t FindRecordInRange(const TScanRecord* records, int32_t count, int32_t start, TTimeRange range) {
    return FindRecordInRange(records, count, start, range, PassThreadCount());
}
