#include "log_summary.h"

#include <algorithm>

#include "block_scan.h"
#include "time_ranks.h"

namespace {

// Records per block of the counting pass: small enough to stay in the cache
// between the bin count and the look at the categories, the extremes, the
// sums and the LBAs of the same block, and the
// bin count's look-ahead, so that the next block is read while this one is
// worked on.
constexpr int32_t BlockRecords = int32_t(TimeBinLookAheadBytes / sizeof(TScanRecord));

struct TTimeAccumulator {
    int64_t Min = INT64_MAX, Max = INT64_MIN;
    int32_t MaxIndex = 0;
    int64_t SumHigh = 0;  // sum of time >> 32
    uint64_t SumLow = 0;  // sum of the low 32 bits: with SumHigh, the exact total
    bool Rising = true;
};

// Two loops over a block that is in the cache: the bins, and the categories
// with the rest.
void AccumulateBlock(const TScanRecord* records, int32_t begin, int32_t end, TTimeAccumulator& acc, uint32_t* counters,
                     TStepFinder& step, TCategoryTally& tally) {
    CountTimeBins(records + begin, end - begin, counters);

    uint64_t stepLba, previous;
    const bool expected = step.Expects(stepLba, previous);
    const TBlockStats stats = BlockStats(records, begin, end, stepLba, previous, tally.RisingBounds);
    AddTimesAbove(tally, stats.Above, end - begin);
    if (stats.Max > acc.Max) {  // the first record of the largest time
        acc.Max = stats.Max;
        acc.MaxIndex = begin;
        while (records[acc.MaxIndex].Time != stats.Max) ++acc.MaxIndex;
    }
    acc.Min = std::min(acc.Min, stats.Min);
    acc.SumHigh = int64_t(uint64_t(acc.SumHigh) + stats.SumHigh);  // wraps back into range by the end
    acc.SumLow += stats.SumLow;
    acc.Rising &= stats.Rising;
    step.AddChecked(records + begin, end - begin, expected && stats.Steady);
}

}  // namespace

TLogSummary SummarizeLog(const TScanRecord* records, int32_t count) {
    TLogSummary summary;
    summary.Records = count;
    summary.FirstLba = records[0].Lba;
    summary.LastLba = records[count - 1].Lba;
    std::vector<uint32_t> counters(TimeCounterCount, 0);

    TCategoryTally tally = StartCategoryTally();
    TTimeAccumulator acc;
    TStepFinder step;
    for (int32_t begin = 0; begin < count; begin += BlockRecords) {
        const int32_t end = std::min(count, begin + BlockRecords);
        AccumulateBlock(records, begin, end, acc, counters.data(), step, tally);
    }
    summary.Histogram = TimeBinsOf(counters);
    summary.Counts = CategoryCountsOf(tally);
    summary.Step = step.Finish(records, count);
    summary.Rising = acc.Rising;
    summary.MinTime = acc.Min;
    summary.MaxTime = acc.Max;
    summary.SlowestIndex = acc.MaxIndex;
    summary.SlowestLba = records[acc.MaxIndex].Lba;
    summary.MeanTime = ((long double)acc.SumHigh * 4294967296.0L + (long double)acc.SumLow) / count;

    const std::vector<int64_t> times = TimesOfRanks(
        records, count, summary.Histogram, {NearestRank(count, 500), NearestRank(count, 990), NearestRank(count, 999)},
        counters.data() + 2 * size_t(TimeBinCount));
    summary.MedianTime = times[0];
    summary.P99Time = times[1];
    summary.P999Time = times[2];
    return summary;
}
