#include "scan_compare.h"

#include <algorithm>

#include "apart_walk.h"
#include "lba_step.h"
#include "move_tally.h"
#include "slow_blocks.h"

int32_t FirstRecordOutOfOrder(const TScanRecord* records, int32_t count) {
    for (int32_t i = 1; i < count; ++i)
        if (records[i].Lba <= records[i - 1].Lba) return i;
    return -1;
}

namespace {

// Blocks per look at both logs: when the LBAs of a whole chunk agree (the
// usual rescan), the chunk is counted without a branch per block.
constexpr int32_t ChunkRecords = MoveChunkRecords;

// The first index in [from, count) whose LBA is not below lba, where
// records[from] is below it: doubling steps, then halving, so that a run
// only in one log costs its logarithm.
int32_t GallopTo(const TScanRecord* records, int32_t from, int32_t count, int64_t lba) {
    int32_t below = from, step = 1;
    while (step < count - below && records[below + step].Lba < lba) {
        below += step;
        step *= 2;
    }
    const TScanRecord* found = std::partition_point(records + below + 1, records + std::min(count, below + step),
                                                    [lba](const TScanRecord& record) { return record.Lba < lba; });
    return int32_t(found - records);
}

// The walk by LBA. The only-in blocks are never counted one by one: their
// number is each log's records less the matched ones, and each log's
// category counts are the tally of the stretches walked apart and the
// matrix of the chunks that agree.
class TComparer {
public:
    // Without ranges only the counts are kept: no range is built and no step found.
    TComparer(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords, int32_t newCount,
              bool ranges)
        : old_(oldRecords),
          new_(newRecords),
          oldCount_(oldCount),
          newCount_(newCount),
          ranges_(ranges),
          tally_(StartCategoryTally()),
          oldApart_(tally_),
          newApart_(tally_) {}

    TComparison Run() {
        if (ranges_) ReserveRanges(result_.Worse, std::min(oldCount_, newCount_));
        while (i_ < oldCount_ && j_ < newCount_) {
            const int32_t n = std::min({ChunkRecords, oldCount_ - i_, newCount_ - j_});
            if (!CountMatchedChunk(n)) WalkApart(n);
        }
        // The rest of the longer log is only in it.
        const int32_t i0 = i_, j0 = j_;
        i_ = oldCount_;
        j_ = newCount_;
        Passed(i0, j0);
        return Finish();
    }

private:
    int Category(const TScanRecord& record) const { return TallyCategory(tally_, record.Time); }

    // The next n blocks of both logs counted without a branch per block,
    // the worsened ones built into ranges after; false (and nothing
    // counted) unless all their LBAs agree.
    bool CountMatchedChunk(int32_t n) {
        const TScanRecord *before = old_ + i_, *after = new_ + j_;
        // Logs that part at once (another disk, blocks added) are walked without the count.
        if (before[0].Lba != after[0].Lba || before[n - 1].Lba != after[n - 1].Lba) return false;
        CountMoves(before, after, n, tally_, chunk_);
        if (!chunk_.SameLbas) return false;
        for (int c = 0; c < MoveCells; ++c)
            for (int copy = 0; copy < MoveCopies; ++copy) chunkMoves_[c] += chunk_.Moves[copy][c];
        for (int32_t w = 0; w < chunk_.WorseCount; ++w) {
            const int32_t k = chunk_.Worse[w];
            AddWorse(matched_ + k, before[k], after[k]);
        }
        if (ranges_) newStep_.AddBlock(after, n);
        matched_ += n;
        i_ += n;
        j_ += n;
        return true;
    }

    // About n blocks of either log where the LBAs part: four of each a
    // step, then up to where the logs may agree again.
    void WalkApart(int32_t n) {
        const int32_t i0 = i_, j0 = j_;
        const int32_t oldEnd = std::min(oldCount_, i_ + n), newEnd = std::min(newCount_, j_ + n);
        while (SkipQuadsApart(old_, i_, oldEnd, new_, j_, newEnd)) {
            MatchQuads(old_ + i_, new_ + j_);
            StepPastQuads(old_, i_, new_, j_);
        }
        while (i_ < oldEnd && j_ < newEnd) StepByGallop();
        // In logs that agree again, one step brings their next LBAs level for the chunk count.
        if (i_ < oldCount_ && j_ < newCount_) StepByGallop();
        Passed(i0, j0);
    }

    // The matches of two quads that share an LBA, in rising LBA.
    void MatchQuads(const TScanRecord* before, const TScanRecord* after) {
        for (int k = 0, l = 0; k < WalkQuad && l < WalkQuad;) {
            if (before[k].Lba < after[l].Lba) {
                ++k;
            } else if (after[l].Lba < before[k].Lba) {
                ++l;
            } else {
                Match(before[k++], after[l++]);
            }
        }
    }

    // One step by LBA: a match, or the run of one log below the other's next LBA skipped.
    void StepByGallop() {
        const TScanRecord &before = old_[i_], &after = new_[j_];
        if (before.Lba < after.Lba) {
            i_ = GallopTo(old_, i_, oldCount_, after.Lba);
        } else if (after.Lba < before.Lba) {
            j_ = GallopTo(new_, j_, newCount_, before.Lba);
        } else {
            Match(before, after);
            ++i_;
            ++j_;
        }
    }

    void Match(const TScanRecord& before, const TScanRecord& after) {
        const int was = Category(before), is = Category(after);
        ++apartMoves_[was * CategoryCount + is];
        if (is > was) AddWorse(matched_, before, after);
        ++matched_;
    }

    // The walk went apart from old record i0 and new record j0 up to now (matched ones among them).
    void Passed(int32_t i0, int32_t j0) {
        if (!ranges_) return;
        TallyCategories(oldApart_, old_ + i0, i_ - i0);
        TallyCategories(newApart_, new_ + j0, j_ - j0);
        newStep_.AddBlock(new_ + j0, j_ - j0);
    }

    // The matched block of index match moved to a slower category.
    void AddWorse(int64_t match, const TScanRecord& before, const TScanRecord& after) {
        ++result_.WorseBlocks;
        if (!ranges_) return;
        if (lastWorseMatch_ == match - 1) {
            TWorseRange& range = result_.Worse.back();
            range.LastLba = after.Lba;
            ++range.Blocks;
            const int64_t oldTime = before.Time, newTime = after.Time;  // by value: records may be unaligned
            range.OldMaxTime = std::max(range.OldMaxTime, oldTime);
            range.NewMaxTime = std::max(range.NewMaxTime, newTime);
        } else {
            result_.Worse.push_back({after.Lba, after.Lba, 0, 1, before.Time, after.Time});
        }
        lastWorseMatch_ = match;
    }

    TComparison Finish() {
        result_.Both = matched_;
        result_.OnlyOld = oldCount_ - matched_;
        result_.OnlyNew = newCount_ - matched_;
        for (int was = 0; was < CategoryCount; ++was)
            for (int is = 0; is < CategoryCount; ++is) {
                const int cell = was * CategoryCount + is;
                result_.Moves[was][is] = chunkMoves_[cell] + apartMoves_[cell];
                // The apart blocks are in the tallies already, matched or not.
                result_.OldCounts[size_t(was)] += chunkMoves_[cell];
                result_.NewCounts[size_t(is)] += chunkMoves_[cell];
            }
        if (!ranges_) return std::move(result_);
        const std::array<int32_t, CategoryCount> oldApart = CategoryCountsOf(oldApart_),
                                                 newApart = CategoryCountsOf(newApart_);
        for (int c = 0; c < CategoryCount; ++c) {
            result_.OldCounts[size_t(c)] += oldApart[size_t(c)];
            result_.NewCounts[size_t(c)] += newApart[size_t(c)];
        }
        const TLbaStep step = newStep_.Finish(new_, newCount_);
        for (TWorseRange& range : result_.Worse) range.EndLba = EndLbaOf(range.LastLba, step);
        return std::move(result_);
    }

    const TScanRecord *old_, *new_;
    int32_t oldCount_, newCount_;
    const bool ranges_;
    int32_t i_ = 0, j_ = 0;
    int64_t matched_ = 0, lastWorseMatch_ = -2;
    const TCategoryTally tally_;
    TCategoryTally oldApart_, newApart_;  // the records walked apart, with ranges only
    TStepFinder newStep_;
    // [old category * CategoryCount + new category], of the agreeing chunks and of the walk apart
    int64_t chunkMoves_[MoveCells] = {}, apartMoves_[MoveCells] = {};
    TComparison result_;
    TChunkMoves chunk_;
};

}  // namespace

TComparison CompareScans(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                         int32_t newCount) {
    return TComparer(oldRecords, oldCount, newRecords, newCount, true).Run();
}

TMoveCounts CountScanMoves(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                           int32_t newCount) {
    const TComparison comparison = TComparer(oldRecords, oldCount, newRecords, newCount, false).Run();
    TMoveCounts counts;
    counts.Both = comparison.Both;
    counts.OnlyOld = comparison.OnlyOld;
    counts.OnlyNew = comparison.OnlyNew;
    std::copy(&comparison.Moves[0][0], &comparison.Moves[0][0] + MoveCells, &counts.Moves[0][0]);
    return counts;
}
