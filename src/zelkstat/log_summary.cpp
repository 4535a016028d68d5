#include "log_summary.h"

#include <algorithm>

#include "time_ranks.h"

namespace {

// Records per block of the counting pass: small enough to stay in the cache
// between the category tally and the second look at the same block.
constexpr int32_t BlockRecords = 2048;

struct TTimeAccumulator {
    int64_t Min = INT64_MAX, Max = INT64_MIN;
    int32_t MaxIndex = 0;
    int64_t SumHigh = 0;  // sum of time >> 32
    uint64_t SumLow = 0;  // sum of the low 32 bits: with SumHigh, the exact total
    bool Rising = true;
};

// Locals for the running values: the histogram's stores cannot then make
// the compiler reload them.
void AccumulateBlock(const TScanRecord* records, int32_t begin, int32_t end, TTimeAccumulator& acc,
                     uint32_t* histogram, TStepFinder& step) {
    int64_t low = acc.Min, high = acc.Max, sumHigh = 0;
    uint64_t sumLow = 0;
    int32_t highIndex = acc.MaxIndex;
    bool rising = acc.Rising;
    int64_t previousLba = begin > 0 ? records[begin - 1].Lba : INT64_MIN;
    if (begin == 0 && end > 0) rising = true;
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time, lba = records[i].Lba;
        ++histogram[TimeBin(time)];
        if (time > high) {
            high = time;
            highIndex = i;
        }
        low = std::min(low, time);
        sumHigh += time >> 32;
        sumLow += uint32_t(time);
        rising &= lba > previousLba || i == 0;
        previousLba = lba;
        step.Add(lba);
    }
    acc.Min = low;
    acc.Max = high;
    acc.MaxIndex = highIndex;
    acc.SumHigh += sumHigh;
    acc.SumLow += sumLow;
    acc.Rising = rising;
}

}  // namespace

TLogSummary SummarizeLog(const TScanRecord* records, int32_t count) {
    TLogSummary summary;
    summary.Records = count;
    summary.FirstLba = records[0].Lba;
    summary.LastLba = records[count - 1].Lba;
    summary.Histogram.assign(TimeBinCount, 0);

    TCategoryTally tally = StartCategoryTally();
    TTimeAccumulator acc;
    TStepFinder step;
    for (int32_t begin = 0; begin < count; begin += BlockRecords) {
        const int32_t end = std::min(count, begin + BlockRecords);
        TallyCategories(tally, records + begin, end - begin);
        AccumulateBlock(records, begin, end, acc, summary.Histogram.data(), step);
    }
    summary.Counts = CategoryCountsOf(tally);
    summary.Step = step.Finish(records, count);
    summary.Rising = acc.Rising;
    summary.MinTime = acc.Min;
    summary.MaxTime = acc.Max;
    summary.SlowestIndex = acc.MaxIndex;
    summary.SlowestLba = records[acc.MaxIndex].Lba;
    summary.MeanTime = ((long double)acc.SumHigh * 4294967296.0L + (long double)acc.SumLow) / count;

    const std::vector<int64_t> times = TimesOfRanks(
        records, count, summary.Histogram, {NearestRank(count, 500), NearestRank(count, 990), NearestRank(count, 999)});
    summary.MedianTime = times[0];
    summary.P99Time = times[1];
    summary.P999Time = times[2];
    return summary;
}
