#pragma once
// The block search: the next record of a category, from the row below the
// top row of the map, wrapping once to the start of the log.
#include <cstdint>

#include "categories.h"
#include "scan_record.h"

// The times that ClassifyTime puts into one category: First..Last inclusive,
// empty when First > Last (a category hidden by a bound below it).
struct TTimeRange {
    int64_t First;
    int64_t Last;
};

// The range of category k (1..6) under bounds: above every lower bound, up
// to its own; category 1 takes every time up to its bound, negative ones too.
TTimeRange CategoryTimeRange(const TCategoryBounds& bounds, int k);

// The first index of the search: the first block of the row below topRow, or
// 0 when the map is at its last scroll position or that block is past the log.
int32_t SearchStartIndex(int32_t topRow, int32_t maxTopRow, int32_t blocksPerRow, int32_t recordCount);

// The first record in range from start on, else the first from 0; -1 when
// no record of the log is in range. Searched on threads threads, or on those
// of a pass (PassThreadCount); the same record for any number of them.
int32_t FindRecordInRange(const TScanRecord* records, int32_t count, int32_t start, TTimeRange range, int threads);
int32_t FindRecordInRange(const TScanRecord* records, int32_t count, int32_t start, TTimeRange range);
