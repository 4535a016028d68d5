// The compare's count of a chunk: both forms against the definition.
#include "move_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sample_log.h"
#include "time_tally.h"

namespace {

// What the definition gives for one chunk. Moves is flat, one cell for each pair of categories: a
// block gone from category 1 to 3 counts in cell CategoryCount + 3. Worse holds places in the
// chunk, ascending.
struct TExpected {
    std::vector<uint32_t> Moves = std::vector<uint32_t>(MoveCells, 0);
    std::vector<int32_t> Worse;
    bool SameLbas = true;
};

// Classifies by the bounds themselves and not by the tally the two forms are given, so a tally
// that departs from its bounds shows too. after must hold at least as many records as before.
TExpected Expected(const std::vector<TScanRecord>& before, const std::vector<TScanRecord>& after,
                   const TCategoryBounds& bounds) {
    TExpected expected;
    for (size_t k = 0; k < before.size(); ++k) {
        const int was = ClassifyTime(before[k].Time, bounds), is = ClassifyTime(after[k].Time, bounds);
        ++expected.Moves[size_t(was * CategoryCount + is)];
        if (is > was) expected.Worse.push_back(int32_t(k));
        expected.SameLbas = expected.SameLbas && before[k].Lba == after[k].Lba;
    }
    return expected;
}

// Only the sum over the copies is compared, so a form may spread its counts among them in any way.
// Worse is read only up to WorseCount.
void ExpectMoves(const TChunkMoves& moves, const TExpected& expected, const char* form, size_t length) {
    std::vector<uint32_t> summed(MoveCells, 0);
    for (int c = 0; c < MoveCells; ++c)
        for (int copy = 0; copy < MoveCopies; ++copy) summed[size_t(c)] += moves.Moves[copy][c];
    EXPECT_EQ(summed, expected.Moves) << form << " " << length;
    EXPECT_EQ(std::vector<int32_t>(moves.Worse, moves.Worse + moves.WorseCount), expected.Worse)
        << form << " " << length;
    EXPECT_EQ(moves.SameLbas, expected.SameLbas) << form << " " << length;
}

TEST(CountMoves, BothFormsCountTheMovesTheWorseBlocksAndTheLbaMatch) {
    std::vector<TScanRecord> before, after;
    for (int64_t i = 0; i < MoveChunkRecords; ++i) {
        before.push_back({i * 256, SampleTime(1, i)});
        after.push_back({i * 256, SampleTime(2, i)});
    }
    // The extreme and negative times stand among the first ten records so that short chunks hold
    // them: places 5 and 6 from length 8 on, place 9 from length 11.
    before[5].Time = INT64_MIN;
    after[6].Time = INT64_MAX;
    after[9].Time = -1;
    // The second set is not ascending, 10000 before 5000; both forms must still agree with
    // ClassifyTime on it.
    const TCategoryBounds boundSets[] = {DefaultBounds, {10000, 5000, 50000, 150000, 500000, INT64_MAX}};
    for (const TCategoryBounds& bounds : boundSets) {
        const TCategoryTally tally = StartCategoryTally(bounds);
        // A difference past the chunk's end must not count: at place 7 it clears SameLbas for
        // length 8 but not for length 5.
        for (int32_t differAt : {-1, 2, 7, MoveChunkRecords - 1}) {
            std::vector<TScanRecord> shifted = after;
            if (differAt >= 0) shifted[size_t(differAt)].Lba += 1;
            for (size_t length : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(8), size_t(11),
                                  size_t(100), size_t(MoveChunkRecords)}) {
                const std::vector<TScanRecord> b(before.begin(), before.begin() + length);
                const std::vector<TScanRecord> a(shifted.begin(), shifted.begin() + length);
                const TExpected expected = Expected(b, a, bounds);
                TChunkMoves moves;
                CountMovesPlain(b.data(), a.data(), int32_t(length), tally, 256, moves);
                ExpectMoves(moves, expected, "plain", length);
                if (!WideTallyAvailable()) continue;  // the wide form would not run here
                // The same moves is filled a second time, so a count has to start afresh; one that
                // added to it would give doubled sums.
                CountMovesWide(b.data(), a.data(), int32_t(length), tally, 256, moves);
                ExpectMoves(moves, expected, "wide", length);
            }
        }
    }
}

// The step check of the count: a difference off the step anywhere in the
// chunk (each place of a step of four, the tail, the first pair) is seen,
// and a chunk of one step throughout passes, however long.
TEST(CountMoves, BothFormsSeeADifferenceOffTheStep) {
    const TCategoryTally tally = StartCategoryTally(DefaultBounds);
    for (size_t length : {size_t(1), size_t(2), size_t(4), size_t(5), size_t(8), size_t(13), size_t(MoveChunkRecords)}) {
        std::vector<int32_t> offs = {-1, int32_t(length) - 1};
        for (int32_t at = 1; at < std::min(int32_t(length), 9); ++at) offs.push_back(at);
        for (int32_t offAt : offs) {
            std::vector<TScanRecord> records;
            for (size_t i = 0; i < length; ++i) records.push_back({int64_t(1000 + 512 * i), SampleTime(1, int64_t(i))});
            // Every record from offAt on moves up by one: one difference, offAt's, is off.
            if (offAt >= 1)
                for (size_t i = size_t(offAt); i < length; ++i) records[i].Lba += 1;
            // The first record has no difference before it, so place 0, the last place of length
            // 1, is as steady as -1.
            const bool steady = offAt < 1;
            TChunkMoves moves;
            // The log is compared with itself, which leaves the step as the one thing that varies.
            // With offAt 2 its LBAs are 1000, 1512, 2025, 2537: differences of 512, 513, 512.
            CountMovesPlain(records.data(), records.data(), int32_t(length), tally, 512, moves);
            EXPECT_EQ(moves.StepMisfit == 0, steady) << "plain " << length << " off at " << offAt;
            if (!WideTallyAvailable()) continue;
            CountMovesWide(records.data(), records.data(), int32_t(length), tally, 512, moves);
            EXPECT_EQ(moves.StepMisfit == 0, steady) << "wide " << length << " off at " << offAt;
        }
    }
}

}  // namespace
