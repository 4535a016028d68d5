/*
 * Counts, for each key, the records whose time is strictly above it, and on request finds the
 * slowest time in the same call. TallyTimesAbove and TallyTimesAboveAndSlowest pick the AVX2 or
 * the plain version by a processor check made once. The AVX2 loop takes four records a step and
 * hands the remainder to the plain functions. This works because counts are added to above rather
 * than stored, so a caller who wants one range's counts must zero it first.
 */
#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARARUVIDO_WIDE_TALLY 1
#include <immintrin.h>
#endif

void TallyTimesAbovePlain(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                          uint64_t (&above)[TallyKeys]) {
    // Offset binary turns the signed order into the unsigned one, so each
    // step is a compare and an add with carry: no branches.
    constexpr uint64_t SignBit = uint64_t(1) << 63;
    uint64_t key[TallyKeys], tally[TallyKeys] = {};
    // Flipping the top bit keeps the order: -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes
    // 0x8000000000000000, still the larger as unsigned.
    for (int k = 0; k < TallyKeys; ++k) key[k] = uint64_t(keys[k]) ^ SignBit;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t time = uint64_t(records[i].Time) ^ SignBit;
        for (int k = 0; k < TallyKeys; ++k) tally[k] += time > key[k];
    }
    for (int k = 0; k < TallyKeys; ++k) above[k] += tally[k];
}

int64_t TallyTimesAboveAndSlowestPlain(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                       uint64_t (&above)[TallyKeys]) {
    // Starting from 0 makes times of 0 or below report as 0, also for an empty range.
    int64_t slowest = 0;
    for (int32_t i = 0; i < count; ++i) slowest = records[i].Time > slowest ? records[i].Time : slowest;
    TallyTimesAbovePlain(records, count, keys, above);
    return slowest;
}

#ifdef VARARUVIDO_WIDE_TALLY

namespace {

// Four records a step: two 32-byte loads, each two whole records, whose
// high halves per lane are the four times (their order does not matter for
// counting). A true compare is -1, so subtracting it counts. With Slowest,
// a running maximum of the same times (0 when none is above 0).
template <bool Slowest>
__attribute__((target("avx2"))) int64_t TallyWide(const TScanRecord* records, int32_t count,
                                                  const int64_t (&keys)[TallyKeys], uint64_t (&above)[TallyKeys]) {
    __m256i key[TallyKeys], tally[TallyKeys];
    for (int k = 0; k < TallyKeys; ++k) {
        key[k] = _mm256_set1_epi64x(keys[k]);
        tally[k] = _mm256_setzero_si256();
    }
    __m256i slowest = _mm256_setzero_si256();
    // Each element spans two records, so record i is at pairs + i / 2; i stays a multiple of 4.
    // The pointer may be unaligned, hence the loadu reads.
    const auto* pairs = reinterpret_cast<const __m256i*>(records);
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        const __m256i times = _mm256_unpackhi_epi64(_mm256_loadu_si256(pairs + i / 2),
                                                    _mm256_loadu_si256(pairs + i / 2 + 1));
        for (int k = 0; k < TallyKeys; ++k) tally[k] = _mm256_sub_epi64(tally[k], _mm256_cmpgt_epi64(times, key[k]));
        // Slowest is a template constant, so the version that only counts does no work for the
        // maximum.
        if (Slowest) slowest = _mm256_blendv_epi8(slowest, times, _mm256_cmpgt_epi64(times, slowest));
    }
    for (int k = 0; k < TallyKeys; ++k) {
        uint64_t lanes[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), tally[k]);
        // The four lanes counted different records, so their sum is the key's count.
        above[k] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
    if (!Slowest) {
        // The zero to three records left over are added to the same counters.
        TallyTimesAbovePlain(records + i, count - i, keys, above);
        return 0;
    }
    int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), slowest);
    int64_t result = TallyTimesAboveAndSlowestPlain(records + i, count - i, keys, above);
    // The remainder's maximum and the lanes all started from 0, so merging them keeps the rule
    // that nothing above 0 gives 0.
    for (int64_t lane : lanes) result = lane > result ? lane : result;
    return result;
}

}  // namespace

int64_t TallyTimesAboveAndSlowestWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                      uint64_t (&above)[TallyKeys]) {
    return TallyWide<true>(records, count, keys, above);
}

void TallyTimesAboveWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                         uint64_t (&above)[TallyKeys]) {
    TallyWide<false>(records, count, keys, above);
}

bool WideTallyAvailable() {
    // Fills in the processor data that __builtin_cpu_supports reads; needed when this is called
    // before the program's constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#else

// Without the AVX2 build the wide names still exist and forward to the plain versions, so callers
// need no conditional code.
void TallyTimesAboveWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                         uint64_t (&above)[TallyKeys]) {
    TallyTimesAbovePlain(records, count, keys, above);
}

bool WideTallyAvailable() { return false; }

int64_t TallyTimesAboveAndSlowestWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                      uint64_t (&above)[TallyKeys]) {
    return TallyTimesAboveAndSlowestPlain(records, count, keys, above);
}

#endif

void TallyTimesAbove(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                     uint64_t (&above)[TallyKeys]) {
    // Initialised on the first call only; later calls pay just for the choice between the two
    // functions.
    static const bool wide = WideTallyAvailable();
    (wide ? TallyTimesAboveWide : TallyTimesAbovePlain)(records, count, keys, above);
}

int64_t TallyTimesAboveAndSlowest(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                  uint64_t (&above)[TallyKeys]) {
    static const bool wide = WideTallyAvailable();
    return (wide ? TallyTimesAboveAndSlowestWide : TallyTimesAboveAndSlowestPlain)(records, count, keys, above);
}
