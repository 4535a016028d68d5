#pragma once
// Two scans of one disk for the comparison targets: runs of LBAs, each held
// by both logs, by one, or by each in turn, with times of their own; and the
// comparison worked out the plain way, block by block in a walk by LBA.
#include <vector>

#include "fuzz_logs.h"
#include "lba_step.h"
#include "worse_ranges.h"

namespace fuzz {

struct TLogPair {
    std::vector<TScanRecord> Old, New;
};

// Rising logs unless rising is false: then a run may step back or repeat an LBA.
inline TLogPair ReadLogPair(FuzzedDataProvider& input, const TTimes& times, const std::vector<int32_t>& seams,
                            int32_t maxRecords, bool rising = true) {
    TLogPair pair;
    int64_t lba = input.ConsumeBool() ? 63 : input.ConsumeIntegralInRange<int64_t>(INT64_MIN / 2, INT64_MAX / 2);
    for (int runs = input.ConsumeIntegralInRange<int>(1, 8); runs > 0; --runs) {
        const int32_t done = int32_t(std::max(pair.Old.size(), pair.New.size()));
        const int32_t length = RunLength(input, done, seams, maxRecords);
        if (length == 0) break;
        const int64_t step = rising || input.ConsumeBool() ? PickStep(input, false) : -input.ConsumeIntegral<uint8_t>();
        const int holder = input.ConsumeIntegralInRange<int>(0, 5);  // both, old, new, in turn, every k-th away from one
        const int32_t every = input.ConsumeIntegralInRange<int32_t>(2, 9);
        TRunShape oldShape = ReadRunShape(input, times, false), newShape = ReadRunShape(input, times, false);
        if (input.ConsumeBool()) newShape.Times = oldShape.Times;  // a rescan that changed little
        for (int32_t i = 0; i < length; ++i) {
            if (rising && lba > INT64_MAX - step) break;
            const bool inOld = holder == 0 || holder == 1 || (holder == 3 && i % 2 == 0) || (holder == 4) ||
                               (holder == 5 && i % every != 0);
            const bool inNew = holder == 0 || holder == 2 || (holder == 3 && i % 2 == 1) ||
                               (holder == 4 && i % every != 0) || holder == 5;
            if (inOld && pair.Old.size() < size_t(maxRecords))
                pair.Old.push_back({lba, oldShape.Times[size_t(i) % oldShape.Times.size()]});
            if (inNew && pair.New.size() < size_t(maxRecords))
                pair.New.push_back({lba, newShape.Times[size_t(i) % newShape.Times.size()]});
            lba = int64_t(uint64_t(lba) + uint64_t(step));
        }
    }
    if (pair.Old.empty()) pair.Old.push_back({lba, 0});
    if (pair.New.empty()) pair.New.push_back({int64_t(uint64_t(lba) + 1), 0});
    return pair;
}

// The comparison by its definition: the blocks of one LBA in both logs,
// their moves between categories, and the runs of consecutive matched
// blocks that became slower (blocks in one log only do not part a run).
struct TPlainComparison {
    int64_t Both = 0, OnlyOld = 0, OnlyNew = 0, WorseBlocks = 0;
    int64_t Moves[CategoryCount][CategoryCount] = {};
    int64_t OldCounts[CategoryCount] = {}, NewCounts[CategoryCount] = {};
    std::vector<TWorseRange> Worse;
};

inline TPlainComparison PlainCompare(const TScanRecord* old, int32_t oldCount, const TScanRecord* now, int32_t newCount,
                                     const TCategoryBounds& bounds) {
    TPlainComparison c;
    for (int32_t i = 0; i < oldCount; ++i) ++c.OldCounts[ClassifyTime(old[i].Time, bounds)];
    for (int32_t j = 0; j < newCount; ++j) ++c.NewCounts[ClassifyTime(now[j].Time, bounds)];
    int64_t lastWorse = -2;
    for (int32_t i = 0, j = 0; i < oldCount && j < newCount;) {
        const int64_t a = old[i].Lba, b = now[j].Lba;
        if (a != b) {
            i += a < b;
            j += b < a;
            continue;
        }
        const int was = ClassifyTime(old[i].Time, bounds), is = ClassifyTime(now[j].Time, bounds);
        ++c.Moves[was][is];
        if (is > was) {
            ++c.WorseBlocks;
            const int64_t oldTime = old[i].Time, newTime = now[j].Time;
            if (lastWorse == c.Both - 1) {
                TWorseRange& r = c.Worse.back();
                r.LastLba = b;
                ++r.Blocks;
                r.OldMaxTime = std::max(r.OldMaxTime, oldTime);
                r.NewMaxTime = std::max(r.NewMaxTime, newTime);
            } else {
                c.Worse.push_back({b, b, 0, 1, oldTime, newTime});
            }
            lastWorse = c.Both;
        }
        ++c.Both;
        ++i;
        ++j;
    }
    c.OnlyOld = oldCount - c.Both;
    c.OnlyNew = newCount - c.Both;
    const TLbaStep step = FindLbaStep(now, newCount);
    for (TWorseRange& r : c.Worse) r.EndLba = EndLbaOf(r.LastLba, step);
    return c;
}

}  // namespace fuzz
