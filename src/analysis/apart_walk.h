#pragma once
// The walk of two rising logs where their LBAs part (another disk, blocks
// added or removed): four records of each at a time, their sixteen pairs
// compared at once, with AVX2 where the processor has it.
#include <cstdint>

#include "scan_record.h"

constexpr int32_t WalkQuad = 4;

// From old[i] and now[j] on, one quad of each a step, past the quad whose
// last LBA is lower (both when equal), while the two quads share no LBA.
// True when stopped at two quads that share one (i and j at them); false
// when fewer than WalkQuad records are left before oldEnd or newEnd. Every
// block passed over has no match that the walk has not passed as well.
bool SkipQuadsApart(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                    int32_t newEnd);

// The step past two quads that SkipQuadsApart stopped at.
inline void StepPastQuads(const TScanRecord* old, int32_t& i, const TScanRecord* now, int32_t& j) {
    const int64_t oldLast = old[i + WalkQuad - 1].Lba, newLast = now[j + WalkQuad - 1].Lba;
    i += WalkQuad * (oldLast <= newLast);
    j += WalkQuad * (newLast <= oldLast);
}

// The two forms, for the tests: the wide one may run only where WideTallyAvailable().
bool SkipQuadsApartPlain(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                         int32_t newEnd);
bool SkipQuadsApartWide(const TScanRecord* old, int32_t& i, int32_t oldEnd, const TScanRecord* now, int32_t& j,
                        int32_t newEnd);
