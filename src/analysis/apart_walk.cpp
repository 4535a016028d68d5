/*
 * Moves one index through each of two logs, four records at a time, until two quads share an LBA
 * or one log has fewer than four records left. The plain form compares the pairs in a double loop
 * and the wide form with AVX2; both advance through StepPastQuads, so they stop at the same place.
 * SkipQuadsApart chooses the form on its first call and keeps that choice.
 */
#include "apart_walk.h"

#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELKSTAT_WIDE_WALK 1
#include <immintrin.h>
#endif

bool SkipQuadsApartPlain(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                         int32_t newEnd) {
    while (i <= oldEnd - WalkQuad && j <= newEnd - WalkQuad) {
        bool meet = false;
        for (int k = 0; k < WalkQuad; ++k)
            for (int l = 0; l < WalkQuad; ++l) meet |= old[i + k].Lba == now[j + l].Lba;
        if (meet) return true;
        // Quads with equal last LBAs would have met above, so just one index moves here. With old
        // 0, 8, 16, 24 and now 100, 108, 116, 124 it is i, by 4.
        StepPastQuads(old, i, now, j);
    }
    return false;
}

#ifdef ZELKSTAT_WIDE_WALK

namespace {

// The LBAs of four records in the lanes, as 0, 2, 1, 3: the order does not
// matter to a compare of all pairs.
__attribute__((target("avx2"))) inline __m256i QuadLbas(const TScanRecord* records) {
    const auto* pairs = reinterpret_cast<const __m256i*>(records);
    return _mm256_unpacklo_epi64(_mm256_loadu_si256(pairs), _mm256_loadu_si256(pairs + 1));
}

}  // namespace

// One quad against the other's four rotations.
__attribute__((target("avx2"))) bool SkipQuadsApartWide(const TScanRecord* old, int32_t& i, int32_t oldEnd,
                                                        const TScanRecord* now, int32_t& j, int32_t newEnd) {
    while (i <= oldEnd - WalkQuad && j <= newEnd - WalkQuad) {
        const __m256i a = QuadLbas(old + i), b = QuadLbas(now + j);
        // 0x39, 0x4E and 0x93 rotate b by one, two and three lanes; together with b unrotated,
        // each lane of a is compared with each lane of b.
        const __m256i meet = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi64(a, b), _mm256_cmpeq_epi64(a, _mm256_permute4x64_epi64(b, 0x39))),
            _mm256_or_si256(_mm256_cmpeq_epi64(a, _mm256_permute4x64_epi64(b, 0x4E)),
                            _mm256_cmpeq_epi64(a, _mm256_permute4x64_epi64(b, 0x93))));
        if (!_mm256_testz_si256(meet, meet)) return true;
        StepPastQuads(old, i, now, j);
    }
    return false;
}

#else

bool SkipQuadsApartWide(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                        int32_t newEnd) {
    return SkipQuadsApartPlain(old, i, oldEnd, now, j, newEnd);
}

#endif

bool SkipQuadsApart(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                    int32_t newEnd) {
    static const bool wide = WideTallyAvailable();
    return (wide ? SkipQuadsApartWide : SkipQuadsApartPlain)(old, i, oldEnd, now, j, newEnd);
}
