/*
 * Runs over records once, without a branch on their values in the main loops, to gather slow-group
 * bits or time extremes and sums, and to check that the LBAs keep to one step. Each look has a
 * plain and an AVX2 form with the same result; the wide form hands its leftover records to the
 * plain loop, which adds to the same result struct. ScanBlock and BlockStats choose the form on
 * their first call. The caller passes the LBA before the first record, so blocks looked at one
 * after another join without a gap in the check.
 */
#include "block_scan.h"

#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The target attribute on the wide functions turns AVX2 on for them alone, so the build needs no
// flag for it; the run-time check decides whether they are called.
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
        // The xor is 0 just when the difference equals step, and the or keeps any mismatch to the
        // end. With previous 16, step 8 and LBA 32 it is 16 ^ 8 = 24, so the part is not steady.
        // Unsigned arithmetic lets falling LBAs wrap.
        otherStep |= (lba - previous) ^ step;
        previous = lba;
        // Record 37 sets bit 37 / 16 = 2. The shift stays below 64 because i is below
        // ScanBlockRecords; i counts from the block's start even when the wide form calls this for
        // its tail, so the bits fall in the right group.
        scan.SlowGroups |= uint64_t(records[i].Time > over) << (i / ScanGroupRecords);
    }
    // Joined with the value already there, so a mismatch found by the wide loop is not lost.
    scan.Steady = scan.Steady && otherStep == 0;
}

// Records [begin, end) into stats, previous being the step finder's LBA before begin.
void StatsPart(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous,
               TBlockStats& stats) {
    uint64_t otherStep = 0;
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time;
        stats.Min = time < stats.Min ? time : stats.Min;
        stats.Max = time > stats.Max ? time : stats.Max;
        // The time is split as high * 2^32 + low, with the high part signed. For -1 the low part
        // is 4294967295 and the high part -1, which add up to -1 again. Neither sum loses anything
        // that a single 64-bit total could overflow with.
        stats.SumLow += uint32_t(time);
        stats.SumHigh += uint64_t(time >> 32);
        const uint64_t lba = uint64_t(records[i].Lba);
        otherStep |= (lba - previous) ^ step;
        previous = lba;
    }
    stats.Steady = stats.Steady && otherStep == 0;
}

}  // namespace

TBlockStats BlockStatsPlain(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous) {
    TBlockStats stats;
    StatsPart(records, begin, end, step, previous, stats);
    return stats;
}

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
    // The LBAs due in the first four records, in the loads' order 0, 2, 1, 3. With previous 0 and
    // step 8 these are 8, 24, 16, 32; the stride of 32 then makes them 40, 56, 48, 64.
    __m256i expected = _mm256_setr_epi64x(int64_t(previous + step), int64_t(previous + 3 * step),
                                          int64_t(previous + 2 * step), int64_t(previous + 4 * step));
    __m256i otherStep = _mm256_setzero_si256();
    const auto* pairs = reinterpret_cast<const __m256i*>(records);
    TBlockScan scan;
    int32_t i = 0;
    // A group at a time, its four steps' compares joined before one look at them.
    for (; i + ScanGroupRecords <= count; i += ScanGroupRecords) {
        __m256i slow = _mm256_setzero_si256();
        for (int32_t k = i; k < i + ScanGroupRecords; k += 4) {
            // Four records fill 64 bytes, one cache line, so one prefetch a step is enough. It may
            // point past the last record, as a prefetch does not fault.
            __builtin_prefetch(reinterpret_cast<const char*>(records + k) + ScanLookAheadBytes);
            // A 32-byte vector holds two records, hence k / 2.
            const __m256i a = _mm256_loadu_si256(pairs + k / 2), b = _mm256_loadu_si256(pairs + k / 2 + 1);
            otherStep = _mm256_or_si256(otherStep, _mm256_xor_si256(_mm256_unpacklo_epi64(a, b), expected));
            expected = _mm256_add_epi64(expected, stride);
            slow = _mm256_or_si256(slow, _mm256_cmpgt_epi64(_mm256_unpackhi_epi64(a, b), limit));
        }
        scan.SlowGroups |= uint64_t(!_mm256_testz_si256(slow, slow)) << (i / ScanGroupRecords);
    }
    scan.Steady = _mm256_testz_si256(otherStep, otherStep);
    // The fewer than 16 records left over. Their previous LBA is the last one the wide loop read,
    // or the caller's when that loop did not run.
    ScanPart(records, i, count, over, step, i > 0 ? uint64_t(records[i - 1].Lba) : previous, scan);
    return scan;
}

// As ScanBlockWide, the LBAs against the ones the step gives.
__attribute__((target("avx2"))) TBlockStats BlockStatsWide(const TScanRecord* records, int32_t begin, int32_t end,
                                                           uint64_t step, uint64_t previous) {
    const __m256i stride = _mm256_set1_epi64x(int64_t(4 * step)), lowBits = _mm256_set1_epi64x(0xFFFFFFFF);
    __m256i expected = _mm256_setr_epi64x(int64_t(previous + step), int64_t(previous + 3 * step),
                                          int64_t(previous + 2 * step), int64_t(previous + 4 * step));
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = _mm256_set1_epi64x(INT64_MAX), high = _mm256_set1_epi64x(INT64_MIN);
    __m256i sumLow = zero, sumHigh = zero, negatives = zero, otherStep = zero;
    int32_t i = begin;
    for (; i + 3 < end; i += 4) {
        const auto* here = reinterpret_cast<const __m256i*>(records + i);
        const __m256i a = _mm256_loadu_si256(here), b = _mm256_loadu_si256(here + 1);
        const __m256i lba = _mm256_unpacklo_epi64(a, b), time = _mm256_unpackhi_epi64(a, b);
        otherStep = _mm256_or_si256(otherStep, _mm256_xor_si256(lba, expected));
        expected = _mm256_add_epi64(expected, stride);
        // AVX2 has no 64-bit minimum or maximum, so a compare picks the lanes to replace.
        low = _mm256_blendv_epi8(low, time, _mm256_cmpgt_epi64(low, time));
        high = _mm256_blendv_epi8(high, time, _mm256_cmpgt_epi64(time, high));
        sumLow = _mm256_add_epi64(sumLow, _mm256_and_si256(time, lowBits));
        // AVX2 has no arithmetic 64-bit right shift either. The logical one gives 2^32 too much
        // for a negative time: -1 gives 4294967295 in place of -1. The compare yields -1 in such
        // lanes, so subtracting it counts them, and the count times 2^32 comes off after the loop.
        sumHigh = _mm256_add_epi64(sumHigh, _mm256_srli_epi64(time, 32));
        negatives = _mm256_sub_epi64(negatives, _mm256_cmpgt_epi64(zero, time));
    }
    alignas(32) int64_t lanes[4][4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), sumLow);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[3]),
                       _mm256_sub_epi64(sumHigh, _mm256_slli_epi64(negatives, 32)));
    TBlockStats stats;
    for (int lane = 0; lane < 4; ++lane) {
        stats.Min = lanes[0][lane] < stats.Min ? lanes[0][lane] : stats.Min;
        stats.Max = lanes[1][lane] > stats.Max ? lanes[1][lane] : stats.Max;
        stats.SumLow += uint64_t(lanes[2][lane]);
        stats.SumHigh += uint64_t(lanes[3][lane]);  // logical high words less 2^32 for each negative time
    }
    stats.Steady = _mm256_testz_si256(otherStep, otherStep);
    // At most three records are left; StatsPart goes on from the extremes, sums and Steady set
    // above.
    StatsPart(records, i, end, step, i > begin ? uint64_t(records[i - 1].Lba) : previous, stats);
    return stats;
}

#else

TBlockStats BlockStatsWide(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous) {
    return BlockStatsPlain(records, begin, end, step, previous);
}

TBlockScan ScanBlockWide(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous) {
    return ScanBlockPlain(records, count, over, step, previous);
}

#endif

TBlockScan ScanBlock(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous) {
    static const bool wide = WideTallyAvailable();
    return (wide ? ScanBlockWide : ScanBlockPlain)(records, count, over, step, previous);
}

TBlockStats BlockStats(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous) {
    static const bool wide = WideTallyAvailable();
    return (wide ? BlockStatsWide : BlockStatsPlain)(records, begin, end, step, previous);
}

void LeaveOutUnreadable(const TScanRecord* records, int32_t begin, int32_t end, TBlockStats& stats) {
    // Either extreme that is not the unreadable time is a read block's already.
    if (stats.Min != UnreadableBlockTime && stats.Max != UnreadableBlockTime) return;
    // Starts the extremes afresh over the read blocks. If the range has none, they stay at these
    // start values. The sums are not touched and still hold the unreadable blocks' times.
    stats.Min = INT64_MAX;
    stats.Max = INT64_MIN;
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time;
        if (time == UnreadableBlockTime) continue;
        stats.Min = time < stats.Min ? time : stats.Min;
        stats.Max = time > stats.Max ? time : stats.Max;
    }
}

// Goes in pieces because ScanBlock has just 64 group bits: 2500 records are looked at as 1024,
// 1024 and 452. The limit INT64_MAX makes no block slow, leaving the Steady answer. The last LBA
// of a piece is carried into the next, so the seams are checked too; no records at all count as
// steady.
bool SteadyLbas(const TScanRecord* records, int32_t count, uint64_t step, uint64_t previous) {
    for (int32_t from = 0; from < count; from += ScanBlockRecords) {
        const int32_t n = count - from < ScanBlockRecords ? count - from : ScanBlockRecords;
        if (!ScanBlock(records + from, n, INT64_MAX, step, previous).Steady) return false;
        previous = uint64_t(records[from + n - 1].Lba);
    }
    return true;
}
