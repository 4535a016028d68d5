/*
 * Compares two scans in one merge pass: records are paired by equal LBA, their times classed, and
 * pairs whose class rose are gathered into ranges of worse blocks. Both inputs must rise strictly
 * in LBA, or pairs are missed; CompareScans does not check this, and FirstRecordOutOfOrder finds
 * the first breach.
 */
#include "scan_compare.h"

#include <algorithm>

#include "lba_step.h"

// A repeated LBA counts as out of order too; fewer than two records give -1.
int32_t FirstRecordOutOfOrder(const TScanRecord* records, int32_t count) {
    for (int32_t i = 1; i < count; ++i)
        if (records[i].Lba <= records[i - 1].Lba) return i;
    return -1;
}

TComparison CompareScans(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                         int32_t newCount) {
    TComparison result;
    TStepFinder newStep;
    // Not -1: at the first match matched - 1 is -1, and an equal value would reach for back() of
    // an empty list.
    int64_t matched = 0, lastWorseMatch = -2;
    int32_t i = 0, j = 0;
    // Each new record passes here once, in order, so that the step finder sees the whole log.
    auto takeNew = [&](int32_t index) {
        newStep.Add(newRecords[index].Lba);
        return ClassifyTime(newRecords[index].Time);
    };
    while (i < oldCount && j < newCount) {
        const TScanRecord& before = oldRecords[i];
        const TScanRecord& after = newRecords[j];
        if (before.Lba < after.Lba) {
            ++result.OnlyOld;
            ++result.OldCounts[ClassifyTime(before.Time)];
            ++i;
            continue;
        }
        if (after.Lba < before.Lba) {
            ++result.OnlyNew;
            ++result.NewCounts[takeNew(j)];
            ++j;
            continue;
        }
        const int was = ClassifyTime(before.Time), is = takeNew(j);
        ++result.OldCounts[was];
        ++result.NewCounts[is];
        ++result.Moves[was][is];
        if (is > was) {
            ++result.WorseBlocks;
            // Neighbours are counted among the matched blocks: worse matches 4 and 5 share a range
            // even if unmatched LBAs lie between them.
            if (lastWorseMatch == matched - 1) {
                TWorseRange& range = result.Worse.back();
                range.LastLba = after.Lba;
                ++range.Blocks;
                // By value: std::max takes references, and the records lie at any alignment.
                range.OldMaxTime = std::max(range.OldMaxTime, int64_t{before.Time});
                range.NewMaxTime = std::max(range.NewMaxTime, int64_t{after.Time});
            } else {
                result.Worse.push_back({after.Lba, after.Lba, 0, 1, before.Time, after.Time});
            }
            lastWorseMatch = matched;
        }
        ++matched;
        ++i;
        ++j;
    }
    for (; i < oldCount; ++i, ++result.OnlyOld) ++result.OldCounts[ClassifyTime(oldRecords[i].Time)];
    for (; j < newCount; ++j, ++result.OnlyNew) ++result.NewCounts[takeNew(j)];
    result.Both = matched;

    const TLbaStep step = newStep.Finish(newRecords, newCount);
    // The ends wait for the step, which is known only after the last new record.
    for (TWorseRange& range : result.Worse) range.EndLba = EndLbaOf(range.LastLba, step);
    return result;
}
