#include "scan_difference.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "block_scan.h"
#include "strip_columns.h"

TChangeCounts ChangeCountsOf(const TMoveCounts& moves) {
    TChangeCounts counts{};
    for (int was = 0; was < CategoryCount; ++was)
        for (int is = 0; is < CategoryCount; ++is) counts[size_t(ChangeOfMove(was, is))] += moves.Moves[was][is];
    counts[size_t(TChange::OnlyInOne)] = moves.OnlyOld + moves.OnlyNew;
    return counts;
}

TChangeCounts ChangeCountsOf(const TComparison& comparison) {
    TMoveCounts moves;
    moves.OnlyOld = comparison.OnlyOld;
    moves.OnlyNew = comparison.OnlyNew;
    std::copy(&comparison.Moves[0][0], &comparison.Moves[0][0] + CategoryCount * CategoryCount, &moves.Moves[0][0]);
    return ChangeCountsOf(moves);
}

namespace {

// The first old record in [from, OldCount) whose LBA is not below lba; the
// old log must rise there.
int32_t FirstOldAtOrAbove(const TScanPair& pair, int32_t from, int64_t lba) {
    const TScanRecord* found = std::partition_point(pair.Old + from, pair.Old + pair.OldCount,
                                                    [lba](const TScanRecord& record) { return record.Lba < lba; });
    return int32_t(found - pair.Old);
}

// The new log's blocks one after another, each with its change: the old log
// is followed along by LBA, so that a run of blocks costs one search.
class TChangeCursor {
public:
    TChangeCursor(const TScanPair& pair, int32_t first)
        : pair_(pair),
          tally_(StartCategoryTally(pair.Bounds)),
          j_(first),
          i_(FirstOldAtOrAbove(pair, 0, pair.New[first].Lba)) {}

    int32_t Index() const { return j_; }

    // The change of block Index(), which then moves on by one.
    TChange Next() {
        const TScanRecord& after = pair_.New[j_++];
        const int64_t lba = after.Lba;
        while (i_ < pair_.OldCount && pair_.Old[i_].Lba < lba) ++i_;
        if (i_ == pair_.OldCount || pair_.Old[i_].Lba != lba) return TChange::OnlyInOne;
        return ChangeOfMove(TallyCategory(tally_, pair_.Old[i_].Time), TallyCategory(tally_, after.Time));
    }

    // Continues at block j (at or after Index()).
    void SkipTo(int32_t j) {
        j_ = j;
        if (j_ < pair_.NewCount) i_ = FirstOldAtOrAbove(pair_, i_, pair_.New[j_].Lba);
    }

private:
    const TScanPair& pair_;
    const TCategoryTally tally_;
    int32_t j_, i_;
};

// Of the steps that the pieces of one log found, the one that most records
// keep. A few candidates: a log keeps one step nearly everywhere.
class TStepVotes {
public:
    void Add(const TLbaStep& step, int64_t records) {
        if (!step.Known) return;
        for (TVote& vote : votes_)
            if (vote.Records > 0 && vote.Step == step.Step) {
                vote.Records += records;
                return;
            }
        TVote& lightest = *std::min_element(votes_.begin(), votes_.end(),
                                            [](const TVote& a, const TVote& b) { return a.Records < b.Records; });
        if (lightest.Records < records) lightest = {step.Step, records};
    }
    TLbaStep Winner() const {
        const TVote& best = *std::max_element(votes_.begin(), votes_.end(),
                                              [](const TVote& a, const TVote& b) { return a.Records < b.Records; });
        return best.Records > 0 ? TLbaStep{true, best.Step} : TLbaStep{};
    }

private:
    struct TVote {
        int64_t Step = 0;
        int64_t Records = 0;
    };
    std::array<TVote, 8> votes_{};
};

// The step of a piece whose differences are not all one: record by record
// only in the blocks where they differ from the leading candidate.
TLbaStep StepOfUnevenPiece(const TScanRecord* records, int32_t count) {
    constexpr int32_t Block = 256;
    TStepFinder finder;
    const int32_t start = std::min(count, 2);  // two records give the finder its first candidate
    for (int32_t i = 0; i < start; ++i) finder.Add(records[i].Lba);
    for (int32_t from = start; from < count; from += Block)
        finder.AddBlock(records + from, std::min(Block, count - from));
    return finder.Finish(records, count);
}

// Of records[begin, end): whether they rise, the one before begin included,
// and their step; the usual piece of one step throughout is one look at
// each LBA, four at a time.
struct TPieceShape {
    bool Rises = true;
    TLbaStep Step;
};
TPieceShape ShapeOfPiece(const TScanRecord* records, int32_t begin, int32_t end) {
    TPieceShape shape;
    if (begin > 0 && begin < end) shape.Rises = records[begin].Lba > records[begin - 1].Lba;
    if (end - begin < 2) return shape;  // one record has no step
    const int64_t start = records[begin].Lba;
    const uint64_t first = uint64_t(records[begin + 1].Lba) - uint64_t(start);
    if (SteadyLbas(records + begin + 1, end - begin - 1, first, uint64_t(start))) {
        shape.Rises = shape.Rises && StepsRise(start, end - begin - 1, first);
        shape.Step = {true, int64_t(first)};
        return shape;
    }
    for (int32_t i = begin + 1; i < end; ++i) shape.Rises &= records[i].Lba > records[i - 1].Lba;
    shape.Step = StepOfUnevenPiece(records + begin, end - begin);
    return shape;
}

// The worst change among the new blocks that a comparison of a piece counted.
uint8_t WorstChange(const TMoveCounts& moves) {
    TChange worst = moves.OnlyNew > 0 ? TChange::OnlyInOne : TChange::Faster;
    for (int was = 0; was < CategoryCount; ++was)
        for (int is = 0; is < CategoryCount; ++is)
            if (moves.Moves[was][is] > 0) worst = std::max(worst, ChangeOfMove(was, is));
    return uint8_t(worst);
}

void RaiseTo(std::atomic<uint8_t>& column, uint8_t change) {
    uint8_t shown = column.load(std::memory_order_relaxed);
    while (shown < change && !column.compare_exchange_weak(shown, change, std::memory_order_relaxed)) {
    }
}

void AddMoves(TMoveCounts& total, const TMoveCounts& moves) {
    total.Both += moves.Both;
    total.OnlyOld += moves.OnlyOld;
    total.OnlyNew += moves.OnlyNew;
    for (int was = 0; was < CategoryCount; ++was)
        for (int is = 0; is < CategoryCount; ++is) total.Moves[was][is] += moves.Moves[was][is];
}

// The merged results of the pieces; the strip's columns are raised in place.
struct TPassTotals {
    std::mutex Lock;
    TMoveCounts Moves;
    TStepVotes OldSteps, NewSteps;
    bool OldRises = true, NewRises = true;

    void Add(const TMoveCounts& moves, const TLbaStep& oldStep, int32_t oldRecords, const TLbaStep& newStep,
             int32_t newRecords, bool oldRises, bool newRises) {
        std::lock_guard<std::mutex> guard(Lock);
        AddMoves(Moves, moves);
        OldSteps.Add(oldStep, oldRecords);
        NewSteps.Add(newStep, newRecords);
        OldRises = OldRises && oldRises;
        NewRises = NewRises && newRises;
    }
};

// The old records that go with the new ones [begin, end): LBAs from the
// first of them up to the first of the next (all before and after at the
// ends of the log), so that pieces cut anywhere add up exactly.
int32_t OldPieceEdge(const TScanPair& pair, int32_t newIndex) {
    if (newIndex == 0) return 0;
    return newIndex == pair.NewCount ? pair.OldCount : FirstOldAtOrAbove(pair, 0, pair.New[newIndex].Lba);
}

// One chunk of the new log, compared in parts that lie in one strip group
// each, so that each part's matrix gives its group's worst change.
void CountPiece(const TScanPair& pair, int32_t begin, int32_t end, int32_t group, std::atomic<uint8_t>* strip,
                TPassTotals& totals) {
    const int32_t low = OldPieceEdge(pair, begin), high = OldPieceEdge(pair, end);
    // Pieces out of order are a sign of an old log that does not rise.
    const TPieceShape oldShape = low <= high ? ShapeOfPiece(pair.Old, low, high) : TPieceShape{false, {}};
    const TPieceShape newShape = ShapeOfPiece(pair.New, begin, end);
    TMoveCounts moves;
    if (oldShape.Rises && newShape.Rises)
        for (int32_t from = begin, oldFrom = low; from < end;) {
            const int32_t column = from / group;
            const int32_t to = std::min(end, (column + 1) * group);
            const int32_t oldTo = to == end ? high : OldPieceEdge(pair, to);
            const TMoveCounts part =
                CountScanMoves(pair.Old + oldFrom, oldTo - oldFrom, pair.New + from, to - from, pair.Bounds);
            RaiseTo(strip[column], WorstChange(part));
            AddMoves(moves, part);
            from = to;
            oldFrom = oldTo;
        }
    const int32_t oldRecords = oldShape.Rises ? high - low : 0;
    totals.Add(moves, oldRecords > 0 ? oldShape.Step : TLbaStep{}, oldRecords, newShape.Step, end - begin,
               oldShape.Rises, newShape.Rises);
}

}  // namespace

int64_t DifferenceChunkCount(const TScanPair& pair, const TDifferencePlan& plan) {
    return ChunkCountOf(pair.NewCount, std::max(plan.ChunkRecords, 1));
}

bool ComputeDifference(const TScanPair& pair, const TDifferencePlan& plan, TPassControl& control, TDifference& out) {
    out = TDifference();
    out.StripGroup = StripGroupSize(pair.NewCount, plan.StripWidth);
    const int32_t columns = int32_t(ChunkCountOf(pair.NewCount, out.StripGroup));
    std::unique_ptr<std::atomic<uint8_t>[]> strip(new std::atomic<uint8_t>[size_t(columns)]);
    for (int32_t c = 0; c < columns; ++c) strip[c] = uint8_t(TChange::Faster);
    TPassTotals totals;
    RunChunks(pair.NewCount, std::max(plan.ChunkRecords, 1), plan.Threads, control,
              [&](int64_t, int64_t begin, int64_t end) {
                  CountPiece(pair, int32_t(begin), int32_t(end), out.StripGroup, strip.get(), totals);
              });
    if (control.Cancelled) return false;
    out.Counts = ChangeCountsOf(totals.Moves);
    out.Both = totals.Moves.Both;
    out.OldStep = totals.OldSteps.Winner();
    out.NewStep = totals.NewSteps.Winner();
    // Where a piece showed disorder, its first place is found once, for the message.
    if (!totals.OldRises) out.OldOutOfOrder = FirstRecordOutOfOrder(pair.Old, pair.OldCount);
    if (!totals.NewRises) out.NewOutOfOrder = FirstRecordOutOfOrder(pair.New, pair.NewCount);
    out.Strip.resize(size_t(columns));
    for (int32_t c = 0; c < columns; ++c) out.Strip[size_t(c)] = strip[c];
    return true;
}

TDiskSigns DiskSignsOf(const TDifference& difference) {
    return {difference.Both, difference.OldStep, difference.NewStep};
}

void LookUpChanges(const TScanPair& pair, int32_t first, int32_t count, uint8_t* changes) {
    if (count <= 0) return;
    TChangeCursor cursor(pair, first);
    for (int32_t k = 0; k < count; ++k) changes[k] = uint8_t(cursor.Next());
}

namespace {

int32_t FirstChangeIn(const TScanPair& pair, int32_t begin, int32_t end, TChange change) {
    if (begin >= end) return -1;
    TChangeCursor cursor(pair, begin);
    while (cursor.Index() < end)
        if (cursor.Next() == change) return cursor.Index() - 1;
    return -1;
}

}  // namespace

int32_t FindChange(const TScanPair& pair, int32_t start, TChange change) {
    const int32_t found = FirstChangeIn(pair, start, pair.NewCount, change);
    if (found >= 0 || start == 0) return found;
    return FirstChangeIn(pair, 0, start, change);
}

int32_t MatchingOldRecord(const TScanPair& pair, int32_t newIndex) {
    const int64_t lba = pair.New[newIndex].Lba;
    const int32_t found = FirstOldAtOrAbove(pair, 0, lba);
    return found < pair.OldCount && pair.Old[found].Lba == lba ? found : -1;
}
