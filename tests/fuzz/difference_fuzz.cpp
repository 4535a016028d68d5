// The viewer's difference of two scans over small logs cut into pieces of
// any size, on 1 to 4 threads: the first place where either log stops
// rising is found wherever it is; for rising logs the five counts are the
// comparison's, the same for any pieces and threads, each strip column is
// the worst change of its group, and the changes of single blocks, the
// block search and the matching old record are those of a plain lookup.
//
// Input, through FuzzedDataProvider: the bounds, the plan (strip width,
// threads, records a piece), whether the logs may fall, the logs' offsets,
// where to look up and search, then the runs of LBAs.
#include "fuzz_pairs.h"
#include "move_tally.h"
#include "scan_difference.h"
#include "strip_columns.h"

namespace {

constexpr int32_t MaxRecords = 3000;

// The old record of the new block's LBA by a plain search, or -1.
int32_t PlainMatch(const fuzz::TRecordBuffer& old, int64_t lba) {
    for (int32_t i = 0; i < old.Count(); ++i)
        if (old.Records()[i].Lba == lba) return i;
    return -1;
}

std::vector<uint8_t> PlainChanges(const fuzz::TRecordBuffer& old, const fuzz::TRecordBuffer& now,
                                  const TCategoryBounds& bounds) {
    std::vector<uint8_t> changes;
    for (int32_t j = 0; j < now.Count(); ++j) {
        const int32_t i = PlainMatch(old, now.Records()[j].Lba);
        changes.push_back(uint8_t(i < 0 ? TChange::OnlyInOne
                                        : ChangeOfMove(ClassifyTime(old.Records()[i].Time, bounds),
                                                       ClassifyTime(now.Records()[j].Time, bounds))));
    }
    return changes;
}

TDifference Difference(const TScanPair& pair, const TDifferencePlan& plan) {
    TPassControl control;
    TDifference difference;
    CHECK(ComputeDifference(pair, plan, control, difference));
    CHECK(control.ChunksDone == DifferenceChunkCount(pair, plan));
    return difference;
}

// The step of a log whose LBAs all go on by one difference.
bool SteadyStep(const std::vector<TScanRecord>& records, int64_t& step) {
    if (records.size() < 2) return false;
    step = int64_t(uint64_t(records[1].Lba) - uint64_t(records[0].Lba));
    for (size_t i = 2; i < records.size(); ++i)
        if (int64_t(uint64_t(records[i].Lba) - uint64_t(records[i - 1].Lba)) != step) return false;
    return true;
}

void CheckRising(const TScanPair& pair, const TDifferencePlan& plan, const TDifference& difference,
                 const fuzz::TLogPair& logs, const fuzz::TRecordBuffer& old, const fuzz::TRecordBuffer& now,
                 FuzzedDataProvider& input) {
    const fuzz::TPlainComparison plain =
        fuzz::PlainCompare(pair.Old, pair.OldCount, pair.New, pair.NewCount, pair.Bounds);
    TComparison comparison;
    comparison.OnlyOld = plain.OnlyOld;
    comparison.OnlyNew = plain.OnlyNew;
    std::copy(&plain.Moves[0][0], &plain.Moves[0][0] + MoveCells, &comparison.Moves[0][0]);
    CHECK(difference.Counts == ChangeCountsOf(comparison) && difference.Both == plain.Both);

    // One piece on one thread counts the same.
    TDifferencePlan whole = plan;
    whole.Threads = 1;
    whole.ChunkRecords = pair.NewCount;
    const TDifference single = Difference(pair, whole);
    CHECK(single.Counts == difference.Counts && single.Strip == difference.Strip);

    int64_t step;
    if (plan.ChunkRecords >= 2 && SteadyStep(logs.New, step)) CHECK(difference.NewStep.Known && difference.NewStep.Step == step);

    const std::vector<uint8_t> changes = PlainChanges(old, now, pair.Bounds);
    CHECK(difference.StripGroup == StripGroupSize(pair.NewCount, plan.StripWidth));
    CHECK(int64_t(difference.Strip.size()) == (pair.NewCount + difference.StripGroup - 1) / difference.StripGroup);
    for (size_t c = 0; c < difference.Strip.size(); ++c) {
        const size_t begin = c * size_t(difference.StripGroup);
        const size_t end = std::min(changes.size(), begin + size_t(difference.StripGroup));
        CHECK(difference.Strip[c] == *std::max_element(changes.begin() + std::ptrdiff_t(begin),
                                                        changes.begin() + std::ptrdiff_t(end)));
    }

    const int32_t first = input.ConsumeIntegralInRange<int32_t>(0, pair.NewCount - 1);
    const int32_t count = input.ConsumeIntegralInRange<int32_t>(0, pair.NewCount - first);
    std::vector<uint8_t> looked(size_t(count) + 1, 0xEE);
    LookUpChanges(pair, first, count, looked.data());
    CHECK(std::equal(looked.begin(), looked.begin() + count, changes.begin() + first) && looked[size_t(count)] == 0xEE);

    const TChange change = TChange(input.ConsumeIntegralInRange<int>(0, ChangeCount - 1));
    int32_t expected = -1;
    for (int32_t k = 0; k < pair.NewCount && expected < 0; ++k)
        if (changes[size_t((first + k) % pair.NewCount)] == uint8_t(change)) expected = (first + k) % pair.NewCount;
    CHECK(FindChange(pair, first, change) == expected);
    CHECK(MatchingOldRecord(pair, first) == PlainMatch(old, pair.New[first].Lba));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TCategoryBounds bounds = fuzz::ReadBounds(input);
    TDifferencePlan plan;
    plan.StripWidth = input.ConsumeIntegralInRange<int32_t>(1, 600);
    plan.Threads = input.ConsumeIntegralInRange<int>(1, 4);
    plan.ChunkRecords = input.ConsumeIntegralInRange<int32_t>(1, 700);
    const bool rising = input.ConsumeBool();
    const unsigned oldShift = input.ConsumeIntegral<uint8_t>(), newShift = input.ConsumeIntegral<uint8_t>();
    const fuzz::TTimes times(bounds);
    const fuzz::TLogPair logs =
        fuzz::ReadLogPair(input, times, {4, plan.ChunkRecords, MoveChunkRecords}, MaxRecords, rising);
    const fuzz::TRecordBuffer old(logs.Old, oldShift), now(logs.New, newShift);
    const TScanPair pair{old.Records(), old.Count(), now.Records(), now.Count(), bounds};

    const TDifference difference = Difference(pair, plan);
    CHECK(difference.OldOutOfOrder == FirstRecordOutOfOrder(pair.Old, pair.OldCount));
    CHECK(difference.NewOutOfOrder == FirstRecordOutOfOrder(pair.New, pair.NewCount));
    if (difference.OldOutOfOrder < 0 && difference.NewOutOfOrder < 0)
        CheckRising(pair, plan, difference, logs, old, now, input);

    // A pass cancelled before it starts says so.
    TPassControl cancelled;
    cancelled.Cancelled = true;
    TDifference unused;
    CHECK(!ComputeDifference(pair, plan, cancelled, unused));

    return 0;
}
