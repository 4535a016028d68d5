#include "block_search.h"

#include <algorithm>

namespace {

int32_t FirstInRange(const TScanRecord* records, int32_t begin, int32_t end, TTimeRange range) {
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time;
        if (time >= range.First && time <= range.Last) return i;
    }
    return -1;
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

int32_t FindRecordInRange(const TScanRecord* records, int32_t count, int32_t start, TTimeRange range) {
    if (range.First > range.Last) return -1;
    const int32_t found = FirstInRange(records, start, count, range);
    // The wrap: nothing from start to the end, so the first match of the log lies before start.
    if (found >= 0 || start == 0) return found;
    return FirstInRange(records, 0, start, range);
}
