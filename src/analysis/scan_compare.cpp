#include "scan_compare.h"

#include <algorithm>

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
          tally_(StartCategoryTally()) {}

    TComparison Run() {
        if (ranges_) ReserveRanges(result_.Worse, std::min(oldCount_, newCount_));
        while (i_ < oldCount_ && j_ < newCount_) {
            const int32_t n = std::min({ChunkRecords, oldCount_ - i_, newCount_ - j_});
            if (!CountMatchedChunk(n))
                for (int32_t step = 0; step < n && i_ < oldCount_ && j_ < newCount_; ++step) MergeStep();
        }
        for (; i_ < oldCount_; ++i_, ++result_.OnlyOld) ++result_.OldCounts[Category(old_[i_])];
        for (; j_ < newCount_; ++j_, ++result_.OnlyNew) ++result_.NewCounts[TakeNew(j_)];
        return Finish();
    }

private:
    int Category(const TScanRecord& record) const { return TallyCategory(tally_, record.Time); }

    int TakeNew(int32_t index) {
        if (ranges_) newStep_.Add(new_[index].Lba);
        return Category(new_[index]);
    }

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
            for (int copy = 0; copy < MoveCopies; ++copy) moves_[c] += chunk_.Moves[copy][c];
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

    // One step of the walk by LBA.
    void MergeStep() {
        const TScanRecord& before = old_[i_];
        const TScanRecord& after = new_[j_];
        if (before.Lba < after.Lba) {
            ++result_.OnlyOld;
            ++result_.OldCounts[Category(before)];
            ++i_;
            return;
        }
        if (after.Lba < before.Lba) {
            ++result_.OnlyNew;
            ++result_.NewCounts[TakeNew(j_)];
            ++j_;
            return;
        }
        const int was = Category(before), is = TakeNew(j_);
        ++moves_[was * CategoryCount + is];
        if (is > was) AddWorse(matched_, before, after);
        ++matched_;
        ++i_;
        ++j_;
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
        for (int was = 0; was < CategoryCount; ++was)
            for (int is = 0; is < CategoryCount; ++is) {
                const int64_t blocks = moves_[was * CategoryCount + is];
                result_.Moves[was][is] = blocks;
                result_.OldCounts[was] += blocks;
                result_.NewCounts[is] += blocks;
            }
        if (!ranges_) return std::move(result_);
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
    TStepFinder newStep_;
    int64_t moves_[MoveCells] = {};  // [old category * CategoryCount + new category]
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
