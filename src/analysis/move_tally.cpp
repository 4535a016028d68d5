#include "move_tally.h"

#include <cstring>

#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELKSTAT_WIDE_MOVES 1
#include <immintrin.h>
#endif

namespace {

constexpr int Keys = CategoryCount - 1;

// Blocks [begin, n) into moves, which the caller has cleared.
void CountPart(const TScanRecord* before, const TScanRecord* after, int32_t begin, int32_t n,
               const TCategoryTally& tally, uint64_t step, TChunkMoves& moves) {
    // Locals, so that the stores to the matrix cannot alias the bounds.
    int64_t rising[Keys];
    for (int k = 0; k < Keys; ++k) rising[k] = tally.RisingBounds[k];
    uint64_t differ = 0, misfit = 0;
    int32_t worseCount = moves.WorseCount;
    for (int32_t k = begin; k < n; ++k) {
        differ |= uint64_t(before[k].Lba ^ after[k].Lba);
        if (k > 0) misfit |= (uint64_t(after[k].Lba) - uint64_t(after[k - 1].Lba)) ^ step;
        const int64_t was = before[k].Time, is = after[k].Time;
        int wasCategory = 0, isCategory = 0;
        for (int b = 0; b < Keys; ++b) {
            wasCategory += was > rising[b];
            isCategory += is > rising[b];
        }
        ++moves.Moves[k % MoveCopies][wasCategory * CategoryCount + isCategory];
        moves.Worse[worseCount] = k;
        worseCount += isCategory > wasCategory;
    }
    moves.WorseCount = worseCount;
    moves.SameLbas = moves.SameLbas && differ == 0;
    moves.StepMisfit |= misfit;
}

void Clear(TChunkMoves& moves) {
    std::memset(moves.Moves, 0, sizeof moves.Moves);
    moves.WorseCount = 0;
    moves.SameLbas = true;
    moves.StepMisfit = 0;
}

}  // namespace

void CountMovesPlain(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                     uint64_t step, TChunkMoves& moves) {
    Clear(moves);
    CountPart(before, after, 0, n, tally, step, moves);
}

#ifdef ZELKSTAT_WIDE_MOVES

// The places in a step of four of the records that a lane mask marks, in
// file order: the lanes hold records 0, 2, 1, 3.
struct TWorsePlaces {
    alignas(16) int32_t Of[16][4];
};
constexpr TWorsePlaces MakeWorsePlaces() {
    TWorsePlaces places{};
    constexpr int LaneOfRecord[4] = {0, 2, 1, 3};
    for (int mask = 0; mask < 16; ++mask) {
        int count = 0;
        for (int record = 0; record < 4; ++record)
            if (mask >> LaneOfRecord[record] & 1) places.Of[mask][count++] = record;
    }
    return places;
}
constexpr TWorsePlaces WorsePlaces = MakeWorsePlaces();

// Two 32-byte loads hold four whole records: their low halves per lane are
// the LBAs of records 0, 2, 1, 3 of the step, the high halves the times. A
// true compare is -1, so subtracting it counts. The LBA before each lane's
// record is the lanes turned (records 3, 1, 0, 2) with the last of the step
// before in lane 0; before the first, one made up a step below it.
__attribute__((target("avx2"))) void CountMovesWide(const TScanRecord* before, const TScanRecord* after, int32_t n,
                                                    const TCategoryTally& tally, uint64_t step, TChunkMoves& moves) {
    Clear(moves);
    const __m256i steps = _mm256_set1_epi64x(int64_t(step));
    __m256i misfit = _mm256_setzero_si256();
    __m256i turnedBefore = _mm256_set1_epi64x(n > 0 ? int64_t(uint64_t(after[0].Lba) - step) : 0);
    __m256i rising[Keys];
    for (int k = 0; k < Keys; ++k) rising[k] = _mm256_set1_epi64x(tally.RisingBounds[k]);
    const auto* oldPairs = reinterpret_cast<const __m256i*>(before);
    const auto* newPairs = reinterpret_cast<const __m256i*>(after);
    __m256i differ = _mm256_setzero_si256();
    int32_t worseCount = 0;
    int32_t k = 0;
    for (; k + 3 < n; k += 4) {
        const __m256i a0 = _mm256_loadu_si256(oldPairs + k / 2), a1 = _mm256_loadu_si256(oldPairs + k / 2 + 1);
        const __m256i b0 = _mm256_loadu_si256(newPairs + k / 2), b1 = _mm256_loadu_si256(newPairs + k / 2 + 1);
        const __m256i lbas = _mm256_unpacklo_epi64(b0, b1);
        differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_unpacklo_epi64(a0, a1), lbas));
        const __m256i turned = _mm256_permute4x64_epi64(lbas, _MM_SHUFFLE(1, 0, 2, 3));
        const __m256i previous = _mm256_blend_epi32(turned, turnedBefore, 0x03);
        misfit = _mm256_or_si256(misfit, _mm256_xor_si256(_mm256_sub_epi64(lbas, previous), steps));
        turnedBefore = turned;
        const __m256i was = _mm256_unpackhi_epi64(a0, a1), is = _mm256_unpackhi_epi64(b0, b1);
        __m256i wasCategory = _mm256_setzero_si256(), isCategory = _mm256_setzero_si256();
        for (int b = 0; b < Keys; ++b) {
            wasCategory = _mm256_sub_epi64(wasCategory, _mm256_cmpgt_epi64(was, rising[b]));
            isCategory = _mm256_sub_epi64(isCategory, _mm256_cmpgt_epi64(is, rising[b]));
        }
        // old * 6 + new, as old * 4 + old * 2 + new
        const __m256i cell = _mm256_add_epi64(
            _mm256_add_epi64(_mm256_slli_epi64(wasCategory, 2), _mm256_slli_epi64(wasCategory, 1)), isCategory);
        alignas(32) int64_t cells[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(cells), cell);
        for (int lane = 0; lane < 4; ++lane) ++moves.Moves[lane][cells[lane]];
        // Stored whole whatever the mask, without a branch: logs of unrelated disks worsen every few blocks.
        const int worse = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(isCategory, wasCategory)));
        const __m128i places =
            _mm_add_epi32(_mm_set1_epi32(k), _mm_load_si128(reinterpret_cast<const __m128i*>(WorsePlaces.Of[worse])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(moves.Worse + worseCount), places);
        worseCount += __builtin_popcount(unsigned(worse));
    }
    moves.WorseCount = worseCount;
    moves.SameLbas = _mm256_testz_si256(differ, differ);
    moves.StepMisfit = _mm256_testz_si256(misfit, misfit) ? 0 : 1;
    CountPart(before, after, k, n, tally, step, moves);
}

#else

void CountMovesWide(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                    uint64_t step, TChunkMoves& moves) {
    CountMovesPlain(before, after, n, tally, step, moves);
}

#endif

void CountMoves(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                uint64_t step, TChunkMoves& moves) {
    static const bool wide = WideTallyAvailable();
    (wide ? CountMovesWide : CountMovesPlain)(before, after, n, tally, step, moves);
}
