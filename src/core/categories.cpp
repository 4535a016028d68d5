#include "categories.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "time_tally.h"

TCategoryCounts CountCategories(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds) {
    TCategoryTally tally = StartCategoryTally(bounds);
    TallyCategories(tally, records, count);
    return CategoryCountsOf(tally);
}

TCategoryTally StartCategoryTally(const TCategoryBounds& bounds) {
    // The first bound not below t is also the first running maximum of the
    // bounds not below t. The running maxima rise, so the category of t is the
    // number of them below t, and each count is the difference of two
    // "times above" tallies, which a branch-free pass can make.
    TCategoryTally tally{};
    int64_t highest = INT64_MIN;
    for (int k = 0; k < TallyKeys; ++k) tally.RisingBounds[k] = highest = std::max(highest, bounds[k]);
    return tally;
}

void TallyCategories(TCategoryTally& tally, const TScanRecord* records, int32_t count) {
    if (count <= 0) return;
    TallyTimesAbove(records, count, tally.RisingBounds, tally.Above);
    tally.Records += count;
}

void AddTimesAbove(TCategoryTally& tally, const uint64_t (&above)[CategoryCount - 1], int32_t count) {
    for (int k = 0; k < TallyKeys; ++k) tally.Above[k] += above[k];
    tally.Records += count;
}

TCategoryCounts CategoryCountsOf(const TCategoryTally& tally) {
    TCategoryCounts counts;
    counts[0] = int32_t(uint64_t(tally.Records) - tally.Above[0]);
    for (int c = 1; c < TallyKeys; ++c) counts[c] = int32_t(tally.Above[c - 1] - tally.Above[c]);
    counts[TallyKeys] = int32_t(tally.Above[TallyKeys - 1]);
    return counts;
}

std::wstring CategoryLabel(int category, const TCategoryBounds& bounds) {
    if (category == CategoryCount - 1) return L"больше";
    const std::string digits = BoundInMilliseconds(bounds[size_t(category)]);
    return L"\u2264" + std::wstring(digits.begin(), digits.end());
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

std::string ShareText(int32_t count, int32_t total) {
    if (total <= 0) return "0.0";  // no log: nothing to share
    const float share = float(double(count) / double(total) * 100.0);
    // printf rounds an exact half to even (6.25 -> "6.2"); tenths are rounded here instead.
    const long tenths = std::lround(double(share) * 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", std::labs(tenths) / 10,
                  std::labs(tenths) % 10);
    return text;
}
