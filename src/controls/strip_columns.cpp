/*
 * Shrinks the whole log to a strip with one group of records per pixel column, each column
 * classified by the slowest time in its group. PaintStrip classifies straight into the first pixel
 * row and copies it down.
 */
#include "strip_columns.h"

#include <algorithm>
#include <cstring>

#include "categories.h"

int32_t StripGroupSize(int32_t recordCount, int32_t width) {
    if (recordCount <= 0 || width <= 0) return 1;
    // Rounds up, in 64 bits, so that the columns fit the width: 1000 records in 300 pixels give
    // groups of 4 and 250 columns.
    return int32_t((int64_t(recordCount) + width - 1) / width);
}

namespace {

int64_t SlowestTime(const TScanRecord* begin, const TScanRecord* end) {
    int64_t slowest = 0;
    for (const TScanRecord* record = begin; record != end; ++record)
        slowest = record->Time > slowest ? record->Time : slowest;
    return slowest;
}

}  // namespace

int32_t ClassifyStripColumns(const TScanRecord* records, int32_t recordCount, int32_t width, uint8_t* categories) {
    if (recordCount <= 0 || width <= 0) return 0;
    const int32_t group = StripGroupSize(recordCount, width);
    int32_t columns = 0;
    // The step is cut to what is left, so begin cannot overflow near INT32_MAX.
    for (int32_t begin = 0; begin < recordCount; begin += std::min(group, recordCount - begin)) {
        const int32_t end = begin + std::min(group, recordCount - begin);
        categories[columns++] = uint8_t(ClassifyTime(SlowestTime(records + begin, records + end)));
    }
    return columns;
}

void PaintStrip(const TIndexCanvas& canvas, const TScanRecord* records, int32_t recordCount) {
    if (!canvas.Bits || canvas.Height <= 0) return;
    const int32_t columns = ClassifyStripColumns(records, recordCount, canvas.Width, canvas.Bits);
    for (int32_t y = 1; y < canvas.Height; ++y)
        std::memcpy(canvas.Bits + int64_t(y) * canvas.Stride, canvas.Bits, size_t(columns));
}
