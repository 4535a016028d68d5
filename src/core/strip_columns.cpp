/*
 * Reduces a log of any length to the pixel columns of a strip and maps between records and
 * columns. StripGroupSize fixes how many consecutive records share a column, and the counting, the
 * painting and both mappings use it, so they agree on where a column begins. PaintStrip runs the
 * whole path: CountStripColumns tallies each group per category, then PaintStripBars draws the
 * counts as stacked bars or in the slowest category's colour. Pixels are category indices, not
 * colours. The slowest time of a group is found by a plain or an AVX2 routine, chosen at run time.
 */
#include "strip_columns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "categories.h"
#include "time_tally.h"

int32_t StripGroupSize(int32_t recordCount, int32_t width) {
    if (recordCount <= 0 || width <= 0) return 1;
    // Rounded up, in 64 bits because the sum can pass int32. 1000 records in 300 columns give 1299
    // / 300 = 4 per column, so 250 columns are used and 50 stay free.
    return int32_t((int64_t(recordCount) + width - 1) / width);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARARUVIDO_WIDE_SLOWEST 1
#include <immintrin.h>
#endif

namespace {

int64_t Larger(int64_t a, int64_t b) { return b > a ? b : a; }

}  // namespace

int64_t SlowestTimePlain(const TScanRecord* begin, const TScanRecord* end) {
    // Four running maxima, so that the compares do not wait on one another.
    int64_t slowest[4] = {0, 0, 0, 0};
    const TScanRecord* record = begin;
    for (; end - record >= 4; record += 4)
        for (int lane = 0; lane < 4; ++lane) slowest[lane] = Larger(slowest[lane], record[lane].Time);
    // The last one to three records join the first maximum; it makes no difference which, as all
    // four are merged below.
    for (; record != end; ++record) slowest[0] = Larger(slowest[0], record->Time);
    return Larger(Larger(slowest[0], slowest[1]), Larger(slowest[2], slowest[3]));
}

#ifdef VARARUVIDO_WIDE_SLOWEST

// Four records a step, as the category tally reads them: two 32-byte loads,
// whose high halves per lane are the four times. Signed 64-bit compares in
// one instruction, where the 32-bit build needs two and a branch for each.
__attribute__((target("avx2"))) int64_t SlowestTimeWide(const TScanRecord* begin, const TScanRecord* end) {
    __m256i slowest = _mm256_setzero_si256();
    const TScanRecord* record = begin;
    for (; end - record >= 4; record += 4) {
        const auto* pairs = reinterpret_cast<const __m256i*>(record);
        // Each 16-byte half of a load is one record with Time in its upper eight bytes. The four
        // times come out as records 0, 2, 1, 3, which a maximum does not mind. The loads are the
        // unaligned kind because records may start at any address.
        const __m256i times = _mm256_unpackhi_epi64(_mm256_loadu_si256(pairs), _mm256_loadu_si256(pairs + 1));
        // A true compare sets all bytes of its lane, so the bytewise blend takes whole times.
        slowest = _mm256_blendv_epi8(slowest, times, _mm256_cmpgt_epi64(times, slowest));
    }
    int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), slowest);
    const int64_t rest = SlowestTimePlain(record, end);
    return Larger(Larger(Larger(lanes[0], lanes[1]), Larger(lanes[2], lanes[3])), rest);
}

#else

int64_t SlowestTimeWide(const TScanRecord* begin, const TScanRecord* end) { return SlowestTimePlain(begin, end); }

#endif

int64_t SlowestTime(const TScanRecord* begin, const TScanRecord* end) {
    // The processor is asked once, on the first call. The wide version holds AVX2 instructions
    // whatever the build targets, so it must not run before this check.
    static const bool wide = WideTallyAvailable();
    return (wide ? SlowestTimeWide : SlowestTimePlain)(begin, end);
}

int32_t ClassifyGroups(const TScanRecord* records, int32_t recordCount, int32_t group, const TCategoryBounds& bounds,
                       uint8_t* categories) {
    int32_t groups = 0;
    for (int32_t begin = 0; begin < recordCount;) {
        // group must be at least 1: with 0 the size would be 0 and begin would never advance.
        const int32_t size = std::min(group, recordCount - begin);  // the last group holds the rest
        categories[groups++] = uint8_t(ClassifyTime(SlowestTime(records + begin, records + begin + size), bounds));
        begin += size;
    }
    return groups;
}

int32_t ClassifyStripColumns(const TScanRecord* records, int32_t recordCount, int32_t width,
                             const TCategoryBounds& bounds, uint8_t* categories) {
    if (recordCount <= 0 || width <= 0) return 0;
    return ClassifyGroups(records, recordCount, StripGroupSize(recordCount, width), bounds, categories);
}

void PaintStripColumns(const TIndexCanvas& canvas, const uint8_t* categories, int32_t columns) {
    if (!canvas.Bits || canvas.Height <= 0) return;
    columns = std::max(0, std::min(columns, canvas.Width));
    // The source may be the top row itself, as PaintStripBars passes it; memcpy must not be given
    // overlapping ranges, so that copy is skipped.
    if (categories != canvas.Bits) std::memcpy(canvas.Bits, categories, size_t(columns));
    for (int32_t y = 1; y < canvas.Height; ++y)
        std::memcpy(canvas.Bits + int64_t(y) * canvas.Stride, canvas.Bits, size_t(columns));
}

TStripColumn StripColumnOf(const uint64_t (&above)[CategoryCount - 1], uint32_t records) {
    TStripColumn column;
    uint64_t below = records;  // the records at or under the bound so far
    for (int k = 0; k < CategoryCount - 1; ++k) {
        // above is cumulative, so neighbours' differences are the categories. With 10 records and
        // above = 6, 3, 1, 0, 0 the counts are 4, 3, 2, 1, 0, 0. The values must not rise and must
        // not exceed records, or the subtraction wraps.
        column.Count[k] = uint32_t(below - above[k]);
        below = above[k];
    }
    column.Count[CategoryCount - 1] = uint32_t(below);
    return column;
}

int SlowestCategoryOf(const TStripColumn& column) {
    for (int category = CategoryCount - 1; category > 0; --category)
        if (column.Count[category] != 0) return category;
    return 0;
}

int32_t CountStripColumns(const TScanRecord* records, int32_t recordCount, int32_t width,
                          const TCategoryBounds& bounds, TStripColumn* columns) {
    if (recordCount <= 0 || width <= 0) return 0;
    // The bounds are prepared once and serve every column.
    const TCategoryTally tally = StartCategoryTally(bounds);
    const int32_t group = StripGroupSize(recordCount, width);
    int32_t count = 0;
    for (int32_t begin = 0; begin < recordCount;) {
        const int32_t size = std::min(group, recordCount - begin);  // the last group holds the rest
        // Fresh zeros for each column, because TallyTimesAbove adds to what it is given.
        uint64_t above[CategoryCount - 1] = {};
        TallyTimesAbove(records + begin, size, tally.RisingBounds, above);
        columns[count++] = StripColumnOf(above, uint32_t(size));
        begin += size;
    }
    return count;
}

void StackedBarHeights(const TStripColumn& column, int32_t height, int32_t (&heights)[CategoryCount]) {
    for (int32_t& pixels : heights) pixels = 0;
    int present = 0;
    uint64_t total = 0;
    for (uint32_t count : column.Count) {
        present += count != 0;
        total += count;
    }
    if (height <= 0 || present == 0) return;
    // With no pixel to share out, the slowest categories are served first; when the numbers are
    // equal, each present one gets its pixel.
    if (present >= height) {
        int32_t left = height;
        for (int category = CategoryCount - 1; category >= 0 && left > 0; --category)
            if (column.Count[category] != 0) heights[category] = 1, --left;
        return;
    }
    // One pixel each, then the rest by the counts; the pixels that the whole
    // shares leave go to the largest remainders, the slower category first.
    const uint64_t rest = uint64_t(height - present);
    // With height 10 and counts 90, 9, 1 the rest is 7. The shares are 6, 0, 0 with remainders 30,
    // 63, 7, which makes heights 7, 1, 1; the tenth pixel goes to the remainder 63, for 7, 2, 1.
    uint64_t remainders[CategoryCount] = {};
    int32_t given = present;
    for (int category = 0; category < CategoryCount; ++category) {
        if (column.Count[category] == 0) continue;
        const uint64_t share = rest * column.Count[category];
        heights[category] = 1 + int32_t(share / total);
        remainders[category] = share % total;
        given += heights[category] - 1;
    }
    // Each remainder is below total, so fewer pixels are left than there are nonzero remainders.
    // Zeroing a used one therefore gives no category a second extra pixel.
    for (; given < height; ++given) {
        int largest = -1;
        for (int category = CategoryCount - 1; category >= 0; --category)
            if (column.Count[category] != 0 && (largest < 0 || remainders[category] > remainders[largest]))
                largest = category;
        ++heights[largest];
        remainders[largest] = 0;
    }
}

namespace {

void PaintStackedColumn(const TIndexCanvas& canvas, int32_t x, const TStripColumn& column) {
    int32_t heights[CategoryCount];
    StackedBarHeights(column, canvas.Height, heights);
    // The heights add up to the canvas height, so y ends at 0; for a column without records they
    // are all 0 and nothing is painted.
    int32_t y = canvas.Height;  // bottom up, fastest first
    for (int category = 0; category < CategoryCount; ++category)
        for (int32_t pixel = 0; pixel < heights[category]; ++pixel)
            canvas.Bits[int64_t(--y) * canvas.Stride + x] = uint8_t(category);
}

}  // namespace

void PaintStripBars(const TIndexCanvas& canvas, const TStripColumn* columns, int32_t count, TStripStyle style) {
    if (!canvas.Bits || canvas.Height <= 0) return;
    count = std::max(0, std::min(count, canvas.Width));
    if (style == TStripStyle::Stacked) {
        for (int32_t x = 0; x < count; ++x) PaintStackedColumn(canvas, x, columns[x]);
        return;
    }
    // The top row doubles as the buffer for the categories, and PaintStripColumns then copies it
    // down.
    for (int32_t x = 0; x < count; ++x) canvas.Bits[x] = uint8_t(SlowestCategoryOf(columns[x]));
    PaintStripColumns(canvas, canvas.Bits, count);
}

void PaintStrip(const TIndexCanvas& canvas, const TScanRecord* records, int32_t recordCount,
                const TCategoryBounds& bounds, TStripStyle style) {
    if (!canvas.Bits || canvas.Height <= 0 || canvas.Width <= 0) return;
    // One entry per pixel is enough, as the grouping never gives more columns than the width.
    std::vector<TStripColumn> columns(size_t(canvas.Width));
    const int32_t count = CountStripColumns(records, recordCount, canvas.Width, bounds, columns.data());
    PaintStripBars(canvas, columns.data(), count, style);
}

TStripSpan StripColumnsOfRecords(int64_t first, int64_t count, int32_t recordCount, int32_t width) {
    TStripSpan span;
    if (recordCount <= 0 || width <= 0 || count <= 0) return span;
    const int64_t group = StripGroupSize(recordCount, width);
    // Both ends are clamped into the log, so a range wholly outside it gives the nearest column,
    // not an empty span. With 1000 records at width 300 (4 per column), first 10 and count 20 mean
    // records 10 to 29, columns 2 to 7.
    const int64_t begin = std::max<int64_t>(0, std::min<int64_t>(first, recordCount - 1));
    const int64_t last = std::max(begin, std::min<int64_t>(first + count, recordCount) - 1);
    span.First = int32_t(begin / group);
    span.Last = int32_t(last / group);
    return span;
}

int32_t StripRecordAt(int32_t x, int32_t recordCount, int32_t width) {
    if (recordCount <= 0 || width <= 0) return -1;
    const int64_t group = StripGroupSize(recordCount, width);
    // Columns in use, which can be fewer than width; an x in the free part to the right counts as
    // the last one.
    const int64_t columns = (int64_t(recordCount) + group - 1) / group;
    const int64_t column = std::max<int64_t>(0, std::min<int64_t>(x, columns - 1));
    const int64_t begin = column * group;
    // The last group may be short, so its middle is taken from the records it has. 10 records at
    // width 4 make groups of 3: x = 1 gives record 4, and x = 3 gives record 9, alone in its
    // group.
    return int32_t(begin + std::min<int64_t>(group, recordCount - begin) / 2);
}

namespace {

// Squared distance over the three colour bytes; comparing needs no root. The bytes are widened to
// signed values first, since a difference can be negative.
int64_t ColorDistance(uint32_t a, uint32_t b) {
    int64_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t d = int64_t((a >> shift) & 0xFF) - int64_t((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

}  // namespace

uint32_t StripFrameColor(const TCategoryColors& colors) {
    static const uint32_t candidates[] = {0xFFFFFF, 0x00FFFF, 0xFFFF00, 0xFF00FF};  // white, yellow, cyan, magenta
    uint32_t best = candidates[0];
    int64_t bestDistance = -1;
    for (uint32_t candidate : candidates) {
        int64_t nearest = ColorDistance(candidate, 0);  // the background
        for (uint32_t color : colors) nearest = std::min(nearest, ColorDistance(candidate, color));
        // Keeps the candidate whose nearest colour is farthest away. The strict compare leaves a
        // tie to the earlier candidate.
        if (nearest > bestDistance) best = candidate, bestDistance = nearest;
    }
    return best;
}
