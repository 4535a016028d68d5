#include "strip_columns.h"

#include <algorithm>
#include <cstring>

#include "categories.h"
#include "time_tally.h"

int32_t StripGroupSize(int32_t recordCount, int32_t width) {
    if (recordCount <= 0 || width <= 0) return 1;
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
        const __m256i times = _mm256_unpackhi_epi64(_mm256_loadu_si256(pairs), _mm256_loadu_si256(pairs + 1));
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
    static const bool wide = WideTallyAvailable();
    return (wide ? SlowestTimeWide : SlowestTimePlain)(begin, end);
}

int32_t ClassifyGroups(const TScanRecord* records, int32_t recordCount, int32_t group, const TCategoryBounds& bounds,
                       uint8_t* categories) {
    int32_t groups = 0;
    for (int32_t begin = 0; begin < recordCount;) {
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

void PaintStrip(const TIndexCanvas& canvas, const TScanRecord* records, int32_t recordCount,
                const TCategoryBounds& bounds) {
    if (!canvas.Bits || canvas.Height <= 0) return;
    const int32_t columns = ClassifyStripColumns(records, recordCount, canvas.Width, bounds, canvas.Bits);
    PaintStripColumns(canvas, canvas.Bits, columns);
}

void PaintStripColumns(const TIndexCanvas& canvas, const uint8_t* categories, int32_t columns) {
    if (!canvas.Bits || canvas.Height <= 0) return;
    columns = std::max(0, std::min(columns, canvas.Width));
    if (categories != canvas.Bits) std::memcpy(canvas.Bits, categories, size_t(columns));
    for (int32_t y = 1; y < canvas.Height; ++y)
        std::memcpy(canvas.Bits + int64_t(y) * canvas.Stride, canvas.Bits, size_t(columns));
}
