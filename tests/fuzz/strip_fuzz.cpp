// The overview strip's grouping over any width, record count and times:
// every record lies in a visible column, no column is written past the
// picture, and each column shows the category of its slowest record.
//
// Input, through FuzzedDataProvider: a count and a width for the group size
// alone, the picture's width and height, the times, and how many records
// repeat them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "categories.h"
#include "strip_columns.h"

namespace {

constexpr int32_t MaxStripWidth = 32767;
// Pictures are painted and records read for real up to these sizes.
constexpr int32_t MaxPaintedWidth = 2048;
constexpr int32_t MaxCheckedRecords = 4096;

void Check(bool holds) {
    if (!holds) std::abort();
}

// Group sizes over the full range of counts, without reading records.
void CheckGroupSize(int32_t records, int32_t width) {
    const int32_t group = StripGroupSize(records, width);
    Check(group >= 1);
    if (records <= 0 || width <= 0) return;
    const int64_t columns = (int64_t(records) + group - 1) / group;
    Check(columns <= width);                                     // every record is in a visible column
    if (group > 1) Check(int64_t(group - 1) * width < records);  // and the groups are no larger than that needs
}

void CheckColumns(const std::vector<TScanRecord>& records, int32_t width, int32_t height) {
    const int32_t count = int32_t(records.size());
    // The picture's pixels exactly, rows padded to four bytes as a DIB's are.
    const int32_t stride = (std::max(width, 0) + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(stride) * size_t(std::max(height, 0)), BackgroundIndex);
    const TIndexCanvas canvas = {pixels.empty() ? nullptr : pixels.data(), stride, width, height};
    PaintStrip(canvas, count ? records.data() : nullptr, count, DefaultBounds, TStripStyle::WorstBlock);
    if (width <= 0 || height <= 0 || count == 0) {
        for (uint8_t pixel : pixels) Check(pixel == BackgroundIndex);
        return;
    }

    const int32_t group = StripGroupSize(count, width);
    const int32_t columns = (count + group - 1) / group;
    for (int32_t x = 0; x < stride; ++x) {
        uint8_t expected = BackgroundIndex;
        if (x < columns) {
            int64_t slowest = 0;
            for (int32_t i = x * group; i < std::min(count, (x + 1) * group); ++i)
                slowest = std::max(slowest, records[size_t(i)].Time);
            expected = uint8_t(ClassifyTime(slowest, DefaultBounds));
        }
        for (int32_t y = 0; y < height; ++y) Check(pixels[size_t(y) * size_t(stride) + size_t(x)] == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CheckGroupSize(input.ConsumeIntegral<int32_t>(), input.ConsumeIntegralInRange<int32_t>(-2, MaxStripWidth));
    const int32_t width = input.ConsumeIntegralInRange<int32_t>(-2, MaxPaintedWidth);
    const int32_t height = input.ConsumeIntegralInRange<int32_t>(-1, 4);

    // The times given, repeated up to a count drawn from the input.
    std::vector<int64_t> times;
    while (input.remaining_bytes() >= 9) times.push_back(input.ConsumeIntegral<int64_t>());
    const int32_t count = times.empty() ? 0 : input.ConsumeIntegralInRange<int32_t>(0, MaxCheckedRecords);
    std::vector<TScanRecord> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) records[size_t(i)] = {i, times[size_t(i) % times.size()]};
    CheckColumns(records, width, height);
    return 0;
}
