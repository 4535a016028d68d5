#include "slow_blocks.h"

#include <algorithm>

#include "block_scan.h"

TSlowScan ScanSlowBlocks(const TScanRecord* records, int32_t count, int64_t over, int32_t gap) {
    TSlowScan scan;
    ReserveRanges(scan.Ranges, count);
    TStepFinder step;
    TSlowRangeMerger merger(over, gap);
    auto keep = [&](const TSlowRange& range) {
        scan.Ranges.push_back(range);
        scan.SlowBlocks += range.Slow;
    };
    // The step is found in the same look at each block. Slow blocks are
    // rare: the merger sees only the records of a group that holds one.
    for (int32_t begin = 0; begin < count; begin += ScanBlockRecords) {
        const int32_t size = std::min(count - begin, ScanBlockRecords);
        const TScanRecord* block = records + begin;
        uint64_t stepLba, previous;
        const bool expected = step.Expects(stepLba, previous);
        const TBlockScan scan = ScanBlock(block, size, over, stepLba, previous);
        for (uint64_t groups = scan.SlowGroups; groups != 0; groups &= groups - 1) {
            const int32_t first = int32_t(__builtin_ctzll(groups)) * ScanGroupRecords;
            const int32_t end = std::min(size, first + ScanGroupRecords);
            for (int32_t i = first; i < end; ++i) merger.Add(begin + i, block[i], keep);
        }
        step.AddChecked(block, size, expected && scan.Steady);
    }
    merger.Finish(keep);
    scan.Step = step.Finish(records, count);
    for (TSlowRange& r : scan.Ranges) r.EndLba = EndLbaOf(r.LastLba, scan.Step);
    return scan;
}

std::vector<TSlowRange> SlowestRanges(const TScanRecord* records, int32_t count, int64_t over, const TLbaStep& step,
                                      size_t limit) {
    // A bounded heap: a log of millions of short ranges keeps only limit of them.
    auto slower = [](const TSlowRange& a, const TSlowRange& b) {
        return a.MaxTime != b.MaxTime ? a.MaxTime > b.MaxTime : a.FirstIndex < b.FirstIndex;
    };
    std::vector<TSlowRange> kept;
    if (limit == 0) return kept;
    ForEachSlowRange(records, count, over, 1, [&](const TSlowRange& range) {
        if (kept.size() < limit) {
            kept.push_back(range);
            std::push_heap(kept.begin(), kept.end(), slower);
        } else if (slower(range, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), slower);
            kept.back() = range;
            std::push_heap(kept.begin(), kept.end(), slower);
        }
    });
    std::sort(kept.begin(), kept.end(), slower);
    for (TSlowRange& r : kept) r.EndLba = EndLbaOf(r.LastLba, step);
    return kept;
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
