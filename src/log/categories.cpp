#include "categories.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "scan_log.h"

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
    // bounds not below t, and the running maxima rise: so the category is the
    // number of running maxima below t. That form has no branches, which keeps
    // this pass as fast as reading the records.
    int64_t risingBounds[CategoryCount - 1];
    int64_t highest = INT64_MIN;
    for (int i = 0; i < CategoryCount - 1; ++i) risingBounds[i] = highest = std::max(highest, CategoryBounds[i]);

    // Four interleaved tallies keep consecutive increments independent.
    int32_t tallies[4][CategoryCount] = {};
    for (int32_t i = 0; i < RecordCount; ++i) {
        const int64_t time = LogRecords[i].Time;
        int category = 0;
        for (int64_t bound : risingBounds) category += time > bound;
        ++tallies[i & 3][category];
    }
    for (int c = 0; c < CategoryCount; ++c)
        CategoryCounts[c] = tallies[0][c] + tallies[1][c] + tallies[2][c] + tallies[3][c];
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
