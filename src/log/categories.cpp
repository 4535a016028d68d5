#include "categories.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "scan_log.h"
#include "time_tally.h"

TCategoryBounds CategoryBounds = DefaultBounds;
TCategoryColors CategoryColors = DefaultColors;
std::array<int32_t, CategoryCount> CategoryCounts;

int ClassifyTime(int64_t time) {
    for (int i = 0; i < CategoryCount; ++i)
        if (time <= CategoryBounds[i]) return i;
    return CategoryCount - 1;  // unreachable while the last bound is INT64_MAX
}

void UpdateStatistics() {
    // The first bound not below t is also the first running maximum of the
    // bounds not below t. The running maxima rise, so the category of t is the
    // number of them below t, and each count is the difference of two
    // "times above" tallies, which a branch-free pass can make.
    int64_t risingBounds[TallyKeys];
    int64_t highest = INT64_MIN;
    for (int k = 0; k < TallyKeys; ++k) risingBounds[k] = highest = std::max(highest, CategoryBounds[k]);

    const int32_t records = std::max(RecordCount, 0);
    uint64_t above[TallyKeys] = {};
    TallyTimesAbove(LogRecords, records, risingBounds, above);

    CategoryCounts[0] = int32_t(records - above[0]);
    for (int c = 1; c < TallyKeys; ++c) CategoryCounts[c] = int32_t(above[c - 1] - above[c]);
    CategoryCounts[TallyKeys] = int32_t(above[TallyKeys - 1]);
}

std::string BoundInMilliseconds(int64_t boundMicroseconds) {
    // Integer rounding: no precision is lost near the int64 limits.
    int64_t whole = boundMicroseconds / 1000;
    const int64_t rest = boundMicroseconds % 1000;
    if (rest >= 500) ++whole;
    if (rest <= -500) --whole;
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, whole);
    return text;
}
