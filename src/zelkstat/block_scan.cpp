/*
 * Looks over a block of records in one pass for slow times and for LBAs that leave the expected
 * step. ScanBlock chooses the AVX2 or the plain form once per process. The wide form takes records
 * by four and leaves the last zero to three to ScanPart, which the plain form runs over the whole
 * block.
 */
#include "block_scan.h"

#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELKSTAT_WIDE_SCAN 1
#include <immintrin.h>
#endif

namespace {

// Records [begin, end) into scan, previous being the LBA before begin.
void ScanPart(const TScanRecord* records, int32_t begin, int32_t end, int64_t over, uint64_t step, uint64_t previous,
              TBlockScan& scan) {
    uint64_t otherStep = 0;  // not 0 once a difference is not step
    for (int32_t i = begin; i < end; ++i) {
        const uint64_t lba = uint64_t(records[i].Lba);
        // The XOR is 0 only for a difference equal to step, and the OR keeps what is not: with
        // step 256, LBAs 256, 512, 1024 after 0 differ by 256, 256, 512, and 512 ^ 256 = 768 stays
        // set.
        otherStep |= (lba - previous) ^ step;
        previous = lba;
        // Record 37 falls in group 37 / 16 = 2 and sets bit 2. A count above ScanBlockRecords
        // would shift by 64 or more, which is undefined.
        scan.SlowGroups |= uint64_t(records[i].Time > over) << (i / ScanGroupRecords);
    }
    // Keeps the verdict already in scan, so a steady tail cannot hide a break the wide loop found.
    scan.Steady = scan.Steady && otherStep == 0;
}

}  // namespace

TBlockScan ScanBlockPlain(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous) {
    TBlockScan scan;
    ScanPart(records, 0, count, over, step, previous, scan);
    return scan;
}

#ifdef ZELKSTAT_WIDE_SCAN

// Two 32-byte loads hold four whole records: their low halves per lane are
// the LBAs of records 0, 2, 1, 3 of the step, the high halves the times.
__attribute__((target("avx2"))) TBlockScan ScanBlockWide(const TScanRecord* records, int32_t count, int64_t over,
                                                         uint64_t step, uint64_t previous) {
    const __m256i limit = _mm256_set1_epi64x(over);
    const __m256i stride = _mm256_set1_epi64x(int64_t(4 * step));
    // With previous 0 and step 256 the lanes expect 256, 768, 512, 1024.
    __m256i expected = _mm256_setr_epi64x(int64_t(previous + step), int64_t(previous + 3 * step),
                                          int64_t(previous + 2 * step), int64_t(previous + 4 * step));
    __m256i otherStep = _mm256_setzero_si256();
    const auto* pairs = reinterpret_cast<const __m256i*>(records);
    TBlockScan scan;
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        const __m256i a = _mm256_loadu_si256(pairs + i / 2), b = _mm256_loadu_si256(pairs + i / 2 + 1);
        otherStep = _mm256_or_si256(otherStep, _mm256_xor_si256(_mm256_unpacklo_epi64(a, b), expected));
        expected = _mm256_add_epi64(expected, stride);
        const int slow =
            _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_unpackhi_epi64(a, b), limit)));
        // One bit serves all four records: i is a multiple of 4 and so is the group size, so a
        // step never straddles two groups.
        scan.SlowGroups |= uint64_t(slow != 0) << (i / ScanGroupRecords);
    }
    scan.Steady = _mm256_testz_si256(otherStep, otherStep);
    // With count 10 the loop ends at i = 8, and the tail goes on from the LBA of record 7.
    ScanPart(records, i, count, over, step, i > 0 ? uint64_t(records[i - 1].Lba) : previous, scan);
    return scan;
}

#else

TBlockScan ScanBlockWide(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous) {
    return ScanBlockPlain(records, count, over, step, previous);
}

#endif

TBlockScan ScanBlock(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous) {
    static const bool wide = WideTallyAvailable();
    return (wide ? ScanBlockWide : ScanBlockPlain)(records, count, over, step, previous);
}
