#pragma once
// The count of a chunk of blocks that two scans hold at the same places:
// how the category of each moved, which became slower, whether the LBAs
// really agree, and whether they go on by one step. Four blocks a step with AVX2 where the processor has
// it (the viewer's tally's check).
#include <cstdint>

#include "categories.h"
#include "scan_record.h"

constexpr int32_t MoveChunkRecords = 512;
constexpr int MoveCells = CategoryCount * CategoryCount;  // old category * CategoryCount + new category
constexpr int MoveCopies = 4;  // so that neighbouring blocks of one move do not wait on each other's increment

struct TChunkMoves {
    uint32_t Moves[MoveCopies][MoveCells];  // summed over the copies, the blocks of each move
    int32_t Worse[MoveChunkRecords];        // ascending places of the blocks that moved to a slower category
    int32_t WorseCount;
    bool SameLbas;  // every before[k].Lba == after[k].Lba; the rest means nothing otherwise
    uint64_t StepMisfit;  // 0 when each after[k].Lba is the step after after[k - 1].Lba, else not
};

// n at most MoveChunkRecords; categories by the tally's rising bounds
// (TallyCategory); step: the LBA difference the chunk is checked against.
void CountMoves(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                uint64_t step, TChunkMoves& moves);

// The two forms, for the tests: the wide one may run only where WideTallyAvailable().
void CountMovesPlain(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                     uint64_t step, TChunkMoves& moves);
void CountMovesWide(const TScanRecord* before, const TScanRecord* after, int32_t n, const TCategoryTally& tally,
                    uint64_t step, TChunkMoves& moves);
