#pragma once
// Two scans of the same disk matched by LBA (both rising): which blocks
// are in both, how their categories moved, and where they became slower.
#include <array>
#include <cstdint>

#include "categories.h"
#include "lba_step.h"
#include "scan_record.h"
#include "worse_ranges.h"

// The index of the first record whose LBA is not above the one before, or -1.
int32_t FirstRecordOutOfOrder(const TScanRecord* records, int32_t count);

struct TComparison {
    int64_t Both = 0, OnlyOld = 0, OnlyNew = 0;
    int64_t Moves[CategoryCount][CategoryCount] = {};  // [old category][new category], blocks in both
    TWorseList Worse;  // runs of consecutive matched blocks that moved to a slower category
    int64_t WorseBlocks = 0;
    std::array<int64_t, CategoryCount> OldCounts{}, NewCounts{};
    TLbaStep OldStep, NewStep;  // each log's, as its summary finds it
    TCategoryBounds Bounds = DefaultBounds;  // the categories counted by
    int32_t OldOutOfOrder = -1, NewOutOfOrder = -1;  // FirstRecordOutOfOrder of each log
};

// The logs are compared as they rise: where either does not (its
// OutOfOrder is not -1), the rest of the comparison means nothing. On
// threads threads, the same for any count.
TComparison CompareScans(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                         int32_t newCount, const TCategoryBounds& bounds, int threads);

// Of a comparison only the matrix and the only-in counts: no ranges and no
// step, for a caller that cuts both logs into pieces at the same LBAs and
// adds the pieces' counts up (they add up to CompareScans' over the whole).
struct TMoveCounts {
    int64_t Both = 0, OnlyOld = 0, OnlyNew = 0;
    int64_t Moves[CategoryCount][CategoryCount] = {};  // as TComparison's
};
TMoveCounts CountScanMoves(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                           int32_t newCount, const TCategoryBounds& bounds);
