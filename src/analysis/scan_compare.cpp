#include "scan_compare.h"

#include <algorithm>

#include "apart_walk.h"
#include "lba_step.h"
#include "move_tally.h"
#include "parallel_chunks.h"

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

// The worse ranges of a chunk as its comparer builds them: those closed,
// packed, and the open one at its end, which the seam with the chunk after
// may still extend.
struct TChunkRanges {
    TChunkRanges() = default;
    explicit TChunkRanges(std::shared_ptr<TRangeRoom> room) : Packed(std::move(room)) {}  // packed in room

    TPackedRanges Packed;
    bool HasOpen = false;
    TWorseRange Open{};
    TWorseRange First{};  // Packed's first, kept aside: the seam before may join it to the range before
    TWorseSpan Inner;     // of Packed but its first

    // The first range: Packed's, or the open one when it is the only one.
    const TWorseRange& FirstRange() const { return Packed.size() > 0 ? First : Open; }
    void Close() {
        if (Packed.size() == 0)
            First = Open;
        else
            Inner.Add(Open);
        Packed.push_back(Open);
    }
};

// Whether the records of one log go on by one step (ChunkStepCheck's, from
// Previous on), and whether they rise, checked piece by piece in order while
// the walk has them at hand.
struct TStepCheck {
    uint64_t Step = 1, Previous = 0;
    bool HasPrevious = false;  // Previous is a record's, not made up before the log's first
    uint64_t Other = 0;        // nonzero once a difference was not Step
    int32_t Unordered = -1;    // the first place whose LBA is not above the one before

    // Nonzero unless each of records (from, to) is Step after the one before.
    uint64_t InnerMisfit(const TScanRecord* records, int32_t from, int32_t to) const {
        uint64_t misfit = 0;
        for (int32_t k = from + 1; k < to; ++k)
            misfit |= (uint64_t(records[k].Lba) - uint64_t(records[k - 1].Lba)) ^ Step;
        return misfit;
    }
    // records [from, to), the next of the log, whose inner differences gave misfit.
    void Take(const TScanRecord* records, int32_t from, int32_t to, uint64_t misfit) {
        const uint64_t seam = (uint64_t(records[from].Lba) - Previous) ^ Step;
        Other |= seam | misfit;
        // Steps all alike (a rescan's every piece) rise unless they pass the largest LBA.
        if (Unordered < 0 && !((seam | misfit) == 0 && HasPrevious && StepsRise(to - from)))
            Unordered = FirstUnordered(records, from, to);
        Previous = uint64_t(records[to - 1].Lba);
        HasPrevious = true;
    }
    void Check(const TScanRecord* records, int32_t from, int32_t to) {
        if (from < to) Take(records, from, to, InnerMisfit(records, from, to));
    }
    bool Steady() const { return Other == 0; }

private:
    // Whether count steps of Step up from Previous stay below the largest LBA.
    bool StepsRise(int32_t count) const {
        const int64_t step = int64_t(Step);
        int64_t span = 0;
        return step > 0 && !__builtin_mul_overflow(step, int64_t(count), &span) &&
               int64_t(Previous) <= INT64_MAX - span;
    }
    // The first of records [from, to) not above the one before it, or -1.
    int32_t FirstUnordered(const TScanRecord* records, int32_t from, int32_t to) const {
        if (HasPrevious && records[from].Lba <= int64_t(Previous)) return from;
        bool unordered = false;  // first without a branch a record: the usual piece rises
        for (int32_t k = from + 1; k < to; ++k) unordered |= records[k].Lba <= records[k - 1].Lba;
        if (!unordered) return -1;
        for (int32_t k = from + 1;; ++k)
            if (records[k].Lba <= records[k - 1].Lba) return k;
    }
};

// The walk by LBA. The only-in blocks are never counted one by one: their
// number is each log's records less the matched ones, and each log's
// category counts are the tally of the stretches walked apart and the
// matrix of the chunks that agree.
class TComparer {
public:
    // Without ranges only the counts: no worse ranges are built. With them,
    // both logs are checked against their steps as they are walked.
    TComparer(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords, int32_t newCount,
              const TCategoryTally& tally, bool ranges, const TStepCheck& oldSteps = {},
              const TStepCheck& newSteps = {}, TChunkRanges&& room = TChunkRanges())
        : old_(oldRecords),
          new_(newRecords),
          oldCount_(oldCount),
          newCount_(newCount),
          ranges_(ranges),
          oldSteps_(oldSteps),
          newSteps_(newSteps),
          tally_(tally),
          oldApart_(tally_),
          newApart_(tally_),
          worse_(std::move(room)) {}

    TComparison Run() {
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
        // Ends that differ part the LBAs for sure: the walk apart, without a count to throw away.
        if (before[0].Lba != after[0].Lba || before[n - 1].Lba != after[n - 1].Lba) return false;
        CountMoves(before, after, n, tally_, newSteps_.Step, chunk_);
        if (!chunk_.SameLbas) return false;
        for (int c = 0; c < MoveCells; ++c)
            for (int copy = 0; copy < MoveCopies; ++copy) chunkMoves_[c] += chunk_.Moves[copy][c];
        AddChunkWorse(before, after);
        if (ranges_) CheckMatchedSteps(n);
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
        CheckSteps(i0, i_, j0, j_);
    }

    // The next n records of both logs, of the same LBAs: the same differences
    // inside, which the count looked at, once when the steps agree (a rescan's every chunk).
    void CheckMatchedSteps(int32_t n) {
        const uint64_t inner = chunk_.StepMisfit;
        newSteps_.Take(new_, j_, j_ + n, inner);
        oldSteps_.Take(old_, i_, i_ + n,
                       oldSteps_.Step == newSteps_.Step ? inner : oldSteps_.InnerMisfit(old_, i_, i_ + n));
    }

    // The old records [i0, i1) and the new [j0, j1), the next of each log,
    // against the steps while they are at hand: every record once, in order.
    void CheckSteps(int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
        oldSteps_.Check(old_, i0, i1);
        newSteps_.Check(new_, j0, j1);
    }

    // The matched block of index match moved to a slower category.
    void AddWorse(int64_t match, const TScanRecord& before, const TScanRecord& after) {
        ++result_.WorseBlocks;
        if (!ranges_) return;
        if (firstWorseMatch_ < 0) firstWorseMatch_ = match;
        AddWorseBlock(lastWorseMatch_ != match - 1, before, after);
        lastWorseMatch_ = match;
    }

    // The worsened blocks of the chunk just counted (before and after at its start) into ranges.
    void AddChunkWorse(const TScanRecord* before, const TScanRecord* after) {
        const int32_t count = chunk_.WorseCount;
        if (count == 0) return;
        result_.WorseBlocks += count;
        if (!ranges_) return;
        const int32_t* places = chunk_.Worse;
        if (firstWorseMatch_ < 0) firstWorseMatch_ = matched_ + places[0];
        int64_t previous = lastWorseMatch_ - matched_;  // in places of this chunk
        lastWorseMatch_ = matched_ + places[count - 1];
        for (int32_t w = 0; w < count; ++w) {
            const int32_t k = places[w];
            AddWorseBlock(k != previous + 1, before[k], after[k]);
            previous = k;
        }
    }

    // A worsened block that opens a range, or extends the open one.
    void AddWorseBlock(bool opens, const TScanRecord& before, const TScanRecord& after) {
        const int64_t lba = after.Lba, oldTime = before.Time, newTime = after.Time;  // by value: records may be unaligned
        TWorseRange& open = worse_.Open;
        if (opens) {
            if (worse_.HasOpen) worse_.Close();
            open = {lba, lba, 0, 1, oldTime, newTime};
            worse_.HasOpen = true;
            return;
        }
        open.LastLba = lba;
        ++open.Blocks;
        open.OldMaxTime = std::max(open.OldMaxTime, oldTime);
        open.NewMaxTime = std::max(open.NewMaxTime, newTime);
    }

    TComparison Finish() {
        result_.Both = matched_;
        FirstWorseMatch = firstWorseMatch_;
        LastWorseMatch = lastWorseMatch_;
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
        return std::move(result_);
    }

public:
    // Of the matched blocks, counted from this comparer's first: the first
    // block of its first worse range and the last of its last (-1, -2: none).
    int64_t FirstWorseMatch = -1, LastWorseMatch = -2;

    // The worse ranges, after Run: what their room holds beyond them serves the next chunk's.
    TChunkRanges TakeRanges() {
        worse_.Packed.ShrinkToFit();
        return std::move(worse_);
    }
    // Whether every record of each log was its step after the one before, after Run with ranges.
    bool OldSteady() const { return oldSteps_.Steady(); }
    bool NewSteady() const { return newSteps_.Steady(); }
    // The first record of each log not above the one before, or -1, after Run with ranges.
    int32_t OldUnordered() const { return oldSteps_.Unordered; }
    int32_t NewUnordered() const { return newSteps_.Unordered; }

private:
    const TScanRecord *old_, *new_;
    int32_t oldCount_, newCount_;
    const bool ranges_;
    TStepCheck oldSteps_, newSteps_;
    int32_t i_ = 0, j_ = 0;
    int64_t matched_ = 0, firstWorseMatch_ = -1, lastWorseMatch_ = -2;
    const TCategoryTally tally_;
    TCategoryTally oldApart_, newApart_;  // the records walked apart, with ranges only
    // [old category * CategoryCount + new category], of the agreeing chunks and of the walk apart
    int64_t chunkMoves_[MoveCells] = {}, apartMoves_[MoveCells] = {};
    TComparison result_;
    TChunkRanges worse_;
    TChunkMoves chunk_;
};

}  // namespace

namespace {

// Records of the old log per chunk of the pass on several threads; a chunk
// takes the new log's records from the LBA of its first old record on.
constexpr int32_t PassChunkRecords = 1 << 17;

// The first record of a rising log whose LBA is not below lba.
int32_t FirstAtOrAbove(const TScanRecord* records, int32_t count, int64_t lba) {
    return int32_t(std::partition_point(records, records + count, [&](const TScanRecord& r) { return r.Lba < lba; }) -
                   records);
}

struct TCompareChunk {
    TComparison Result;
    TChunkRanges Worse;
    int64_t FirstWorseMatch = -1, LastWorseMatch = -2;
    int32_t NewBegin = 0, NewEnd = 0;
    uint64_t OldStep = 0, NewStep = 0;  // each log's part checked against its own step
    bool OldSteady = true, NewSteady = true;
    int32_t OldUnordered = -1, NewUnordered = -1;  // in the whole log, as FirstRecordOutOfOrder
    size_t From = 0;  // 1 when the first range is joined to the range before

    // Whether the open range at the end is listed as its own: not when it is the first, joined.
    bool OpenListed() const { return Worse.HasOpen && (From == 0 || Worse.Packed.size() > 0); }
};

// Each chunk's part of the new log: from the end of the part before to the
// first record at or above the LBA after the chunk. The searches run on the
// threads, since each faults in pages of the new log (which the pass reads
// next); a part is then never below the one before, so that the parts cover
// the new log once even where it does not rise.
void SplitNewLog(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords, int32_t newCount,
                 int threads, std::vector<TCompareChunk>& chunks) {
    TPassControl control;
    RunChunks(int64_t(chunks.size()), 1, threads, control, [&](int64_t k, int64_t, int64_t) {
        const int64_t oldEnd = std::min<int64_t>(oldCount, (k + 1) * PassChunkRecords);
        chunks[size_t(k)].NewEnd =
            oldEnd < oldCount ? FirstAtOrAbove(newRecords, newCount, oldRecords[oldEnd].Lba) : newCount;
    });
    for (size_t k = 0; k < chunks.size(); ++k) {
        chunks[k].NewBegin = k == 0 ? 0 : chunks[k - 1].NewEnd;
        chunks[k].NewEnd = std::max(chunks[k].NewBegin, chunks[k].NewEnd);
    }
}

// Each log's part is checked against its first step, the likely step of the whole log.
void CompareChunk(const TScanRecord* oldRecords, int32_t oldBegin, int32_t oldEnd, const TScanRecord* newRecords,
                  const TCategoryTally& tally, TCompareChunk& chunk) {
    TStepCheck oldSteps, newSteps;
    if (oldBegin < oldEnd) ChunkStepCheck(oldRecords, oldBegin, oldEnd, oldSteps.Step, oldSteps.Previous);
    if (chunk.NewBegin < chunk.NewEnd)
        ChunkStepCheck(newRecords, chunk.NewBegin, chunk.NewEnd, newSteps.Step, newSteps.Previous);
    oldSteps.HasPrevious = oldBegin > 0;
    newSteps.HasPrevious = chunk.NewBegin > 0;
    TComparer comparer(oldRecords + oldBegin, oldEnd - oldBegin, newRecords + chunk.NewBegin,
                       chunk.NewEnd - chunk.NewBegin, tally, true, oldSteps, newSteps, std::move(chunk.Worse));
    chunk.Result = comparer.Run();
    chunk.OldStep = oldSteps.Step;
    chunk.NewStep = newSteps.Step;
    chunk.OldSteady = comparer.OldSteady();
    chunk.NewSteady = comparer.NewSteady();
    if (comparer.OldUnordered() >= 0) chunk.OldUnordered = oldBegin + comparer.OldUnordered();
    if (comparer.NewUnordered() >= 0) chunk.NewUnordered = chunk.NewBegin + comparer.NewUnordered();
    chunk.Worse = comparer.TakeRanges();
    chunk.FirstWorseMatch = comparer.FirstWorseMatch;
    chunk.LastWorseMatch = comparer.LastWorseMatch;
}

// first, a chunk's first range, continues the range open (the last range so far, of opener).
void JoinRanges(TWorseRange& open, const TWorseRange& first) {
    open.LastLba = first.LastLba;
    open.Blocks += first.Blocks;
    open.OldMaxTime = std::max(open.OldMaxTime, first.OldMaxTime);
    open.NewMaxTime = std::max(open.NewMaxTime, first.NewMaxTime);
}

// A chunk's counts after those of the chunks before it; its first worse
// range continues the open one (the last range so far, of the chunk opener)
// when their matched blocks are consecutive.
void AppendChunkCounts(TComparison& total, int64_t& lastWorseMatch, TCompareChunk*& opener, TCompareChunk& chunk) {
    TComparison& part = chunk.Result;
    if (chunk.Worse.HasOpen && opener && total.Both + chunk.FirstWorseMatch == lastWorseMatch + 1) {
        JoinRanges(opener->Worse.Open, chunk.Worse.FirstRange());
        chunk.From = 1;
    }
    if (chunk.OpenListed()) opener = &chunk;
    if (chunk.LastWorseMatch >= 0) lastWorseMatch = total.Both + chunk.LastWorseMatch;
    total.Both += part.Both;
    total.OnlyOld += part.OnlyOld;
    total.OnlyNew += part.OnlyNew;
    total.WorseBlocks += part.WorseBlocks;
    for (int was = 0; was < CategoryCount; ++was) {
        for (int is = 0; is < CategoryCount; ++is) total.Moves[was][is] += part.Moves[was][is];
        total.OldCounts[size_t(was)] += part.OldCounts[size_t(was)];
        total.NewCounts[size_t(was)] += part.NewCounts[size_t(was)];
    }
}

// The chunk's ranges in the list: its open one packed after the others,
// the span of those listed (but for EndLba).
void AppendChunkRanges(TWorseList& list, TCompareChunk& chunk) {
    if (!chunk.OpenListed()) return;
    TChunkRanges& worse = chunk.Worse;
    TWorseSpan span = worse.Inner;
    if (chunk.From == 0 && worse.Packed.size() > 0) span.Add(worse.First);
    span.Add(worse.Open);
    worse.Packed.push_back(worse.Open);
    list.AppendPart(std::move(worse.Packed), chunk.From, span);
}

// A room for the ranges of each thread's chunks, its first block made before
// the threads start (a mapping in the pass stops the others' page faults on
// both logs). That block is a quarter of a megabyte, which a rescan's few
// ranges do not fill (the process's exit frees its pages one by one, so it
// is kept small); the ranges of unrelated logs, about one to ten blocks, go
// on into blocks of a thread's share of them.
std::vector<std::shared_ptr<TRangeRoom>> ThreadRooms(int threads, size_t chunks, int32_t oldCount, int32_t newCount) {
    const size_t shares = std::max<size_t>(1, std::min(size_t(std::max(1, threads)), chunks));
    const size_t expectedBytes = size_t(std::min(oldCount, newCount)) / 8 * 12 / shares;
    const size_t blockBytes = std::clamp(expectedBytes, size_t(64) << 10, size_t(8) << 20);
    const size_t firstBytes = std::min(blockBytes, size_t(256) << 10);
    std::vector<std::shared_ptr<TRangeRoom>> rooms(shares);
    for (std::shared_ptr<TRangeRoom>& room : rooms) room = std::make_shared<TRangeRoom>(firstBytes, blockBytes);
    return rooms;
}

}  // namespace

TComparison CompareScans(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                         int32_t newCount, const TCategoryBounds& bounds, int threads) {
    const TCategoryTally tally = StartCategoryTally(bounds);
    std::vector<TCompareChunk> chunks(size_t(std::max<int64_t>(1, ChunkCountOf(oldCount, PassChunkRecords))));
    SplitNewLog(oldRecords, oldCount, newRecords, newCount, threads, chunks);
    const std::vector<std::shared_ptr<TRangeRoom>> rooms = ThreadRooms(threads, chunks.size(), oldCount, newCount);
    TPassControl control;
    RunChunksInShares(int64_t(chunks.size()), 1, threads, control, [&](int share, int64_t k, int64_t, int64_t) {
        const int32_t oldBegin = int32_t(k) * PassChunkRecords;
        chunks[size_t(k)].Worse = TChunkRanges(rooms[size_t(share)]);
        CompareChunk(oldRecords, std::min(oldCount, oldBegin), std::min(oldCount, oldBegin + PassChunkRecords),
                     newRecords, tally, chunks[size_t(k)]);
    }, nullptr);
    TComparison total;
    total.Bounds = bounds;
    int64_t lastWorseMatch = -2;
    TCompareChunk* opener = nullptr;
    TStepFinder oldStep, newStep;
    for (size_t k = 0; k < chunks.size(); ++k) {
        TCompareChunk& chunk = chunks[k];
        const int32_t oldBegin = std::min(oldCount, int32_t(k) * PassChunkRecords);
        oldStep.AddChunk(oldRecords, oldBegin, std::min(oldCount, oldBegin + PassChunkRecords), chunk.OldStep,
                         chunk.OldSteady);
        newStep.AddChunk(newRecords, chunk.NewBegin, chunk.NewEnd, chunk.NewStep, chunk.NewSteady);
        AppendChunkCounts(total, lastWorseMatch, opener, chunk);
        if (total.OldOutOfOrder < 0) total.OldOutOfOrder = chunk.OldUnordered;
        if (total.NewOutOfOrder < 0) total.NewOutOfOrder = chunk.NewUnordered;
    }
    for (TCompareChunk& chunk : chunks) AppendChunkRanges(total.Worse, chunk);
    total.OldStep = oldStep.Finish(oldRecords, oldCount);
    total.NewStep = newStep.Finish(newRecords, newCount);
    total.Worse.SetEndStep(uint64_t(EndLbaOf(0, total.NewStep)));
    return total;
}

TMoveCounts CountScanMoves(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                           int32_t newCount, const TCategoryBounds& bounds) {
    const TComparison comparison =
        TComparer(oldRecords, oldCount, newRecords, newCount, StartCategoryTally(bounds), false).Run();
    TMoveCounts counts;
    counts.Both = comparison.Both;
    counts.OnlyOld = comparison.OnlyOld;
    counts.OnlyNew = comparison.OnlyNew;
    std::copy(&comparison.Moves[0][0], &comparison.Moves[0][0] + MoveCells, &counts.Moves[0][0]);
    return counts;
}
