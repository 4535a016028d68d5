#pragma once
// The six access-time categories: bounds, colours, classification and counts.
// Categories are 0..5 here and 1..6 in the user interface.
#include <array>
#include <cstdint>
#include <string>

#include "scan_record.h"

constexpr int CategoryCount = 6;

using TCategoryBounds = std::array<int64_t, CategoryCount>;  // inclusive, microseconds
using TCategoryColors = std::array<uint32_t, CategoryCount>;  // 0x00BBGGRR

constexpr TCategoryBounds DefaultBounds = {3000, 10000, 50000, 150000, 500000, INT64_MAX};
constexpr TCategoryColors DefaultColors = {0x282828, 0x3C3C3C, 0x800000,
                                           0x008000, 0x008090, 0x0000FF};

// Records per category; they sum to the records counted.
using TCategoryCounts = std::array<int32_t, CategoryCount>;

// The first category whose bound is not below time (signed compare).
// Inline: the per-record passes call it for every record.
inline int ClassifyTime(int64_t time, const TCategoryBounds& bounds) {
    for (int i = 0; i < CategoryCount; ++i)
        if (time <= bounds[i]) return i;
    return CategoryCount - 1;  // unreachable while the last bound is INT64_MAX
}

// The bounds and colours a log is shown and counted with. The last bound
// stays INT64_MAX, so every time has a category.
struct TCategoryScheme {
    TCategoryBounds Bounds = DefaultBounds;
    TCategoryColors Colors = DefaultColors;

    int Classify(int64_t time) const { return ClassifyTime(time, Bounds); }
    uint32_t ColorOf(int64_t time) const { return Colors[size_t(Classify(time))]; }
};

// The counts of count records by ClassifyTime's rule.
TCategoryCounts CountCategories(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds);

// The recount in pieces, for a caller that reads the records in blocks for
// other work as well: the same counts as CountCategories over the same records.
struct TCategoryTally {
    int64_t RisingBounds[CategoryCount - 1];  // running maxima of the first five bounds
    uint64_t Above[CategoryCount - 1];        // records above each of them
    int64_t Records;
};
TCategoryTally StartCategoryTally(const TCategoryBounds& bounds);
void TallyCategories(TCategoryTally& tally, const TScanRecord* records, int32_t count);
// For a caller whose own loop counted count records' times above
// tally.RisingBounds (TallyTimesAbove's rule): adds those counts.
void AddTimesAbove(TCategoryTally& tally, const uint64_t (&above)[CategoryCount - 1], int32_t count);
TCategoryCounts CategoryCountsOf(const TCategoryTally& tally);

// ClassifyTime by the tally's rule, without branches: the number of the
// rising bounds below time. For passes where ClassifyTime's early exit
// would mispredict on every mixed run of times.
inline int TallyCategory(const TCategoryTally& tally, int64_t time) {
    int category = 0;
    for (int k = 0; k < CategoryCount - 1; ++k) category += time > tally.RisingBounds[k];
    return category;
}

// The label of a category as the panel shows it: "≤" and the bound in whole
// milliseconds for the first five, "больше" for the last.
std::wstring CategoryLabel(int category, const TCategoryBounds& bounds);

// A bound in microseconds as whole milliseconds, halves away from zero ("3", "-2").
std::string BoundInMilliseconds(int64_t boundMicroseconds);

// A category's share of the log in per cent: count / total * 100 as a float,
// one decimal rounded half away from zero, always "." ("0.0" … "100.0").
// total is at least 1 for a parsed log; without records every share is 0.0.
std::string ShareText(int32_t count, int32_t total);
