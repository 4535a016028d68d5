#include "log_summary.h"

#include <algorithm>

#include "block_scan.h"
#include "parallel_chunks.h"
#include "pass_slots.h"
#include "time_ranks.h"

namespace {

// Records per block of the counting pass: small enough to stay in the cache
// between the bin count and the look at the categories, the extremes, the
// sums and the LBAs of the same block, and the
// bin count's look-ahead, so that the next block is read while this one is
// worked on.
constexpr int32_t BlockRecords = int32_t(TimeBinLookAheadBytes / sizeof(TScanRecord));

// Records per chunk of the pass on several threads: whole blocks, many
// chunks per thread so that the threads end together.
constexpr int32_t ChunkRecords = 64 * BlockRecords;

// One thread's share of the pass; the bin counters are made by the thread
// that first uses the slot, so that the threads clear their own.
struct TTimeAccumulator {
    int64_t Min = INT64_MAX, Max = INT64_MIN;
    int32_t MaxIndex = 0;  // the first record of Max among those seen here
    uint64_t SumHigh = 0;  // sum of time >> 32, wrapping
    uint64_t SumLow = 0;   // sum of the low 32 bits: with SumHigh, the exact total
    bool Rising = true;
    uint64_t Above[TallyKeys] = {};
    std::vector<uint32_t> Counters;
};

// What the step finder needs of each chunk once the chunks before it are known.
struct TChunkCheck {
    uint64_t Step = 0;
    bool Steady = false;
};

// Two loops over a block that is in the cache: the bins, and the categories
// with the rest, checked against the chunk's own step.
void AccumulateBlock(const TScanRecord* records, int32_t begin, int32_t end, const int64_t (&keys)[TallyKeys],
                     uint64_t step, uint64_t previous, TTimeAccumulator& acc, bool& steady) {
    CountTimeBins(records + begin, end - begin, acc.Counters.data());
    const TBlockStats stats = BlockStats(records, begin, end, step, previous, keys);
    for (int k = 0; k < TallyKeys; ++k) acc.Above[k] += stats.Above[k];
    if (stats.Max > acc.Max || (stats.Max == acc.Max && begin < acc.MaxIndex)) {
        int32_t index = begin;
        while (records[index].Time != stats.Max) ++index;
        acc.Max = stats.Max;
        acc.MaxIndex = index;
    }
    acc.Min = std::min(acc.Min, stats.Min);
    acc.SumHigh += stats.SumHigh;
    acc.SumLow += stats.SumLow;
    acc.Rising &= stats.Rising;
    steady &= stats.Steady;
}

void AccumulateChunk(const TScanRecord* records, int32_t begin, int32_t end, const int64_t (&keys)[TallyKeys],
                     TTimeAccumulator& acc, TChunkCheck& check) {
    if (acc.Counters.empty()) acc.Counters.assign(TimeCounterCount, 0);
    uint64_t previous;
    ChunkStepCheck(records, begin, end, check.Step, previous);
    check.Steady = true;
    for (int32_t block = begin; block < end; block += BlockRecords) {
        const int32_t blockEnd = std::min(end, block + BlockRecords);
        AccumulateBlock(records, block, blockEnd, keys, check.Step, previous, acc, check.Steady);
        previous = uint64_t(records[blockEnd - 1].Lba);
    }
}

// The threads' shares in one: exact sums, the first record of the largest
// time, and the counters summed in ranges on all threads.
TTimeAccumulator Merge(std::vector<TTimeAccumulator>& slots, int threads) {
    TTimeAccumulator total;
    std::vector<const uint32_t*> counters;
    for (TTimeAccumulator& acc : slots) {
        if (acc.Counters.empty()) continue;
        if (acc.Max > total.Max || (acc.Max == total.Max && acc.MaxIndex < total.MaxIndex)) {
            total.Max = acc.Max;
            total.MaxIndex = acc.MaxIndex;
        }
        total.Min = std::min(total.Min, acc.Min);
        total.SumHigh += acc.SumHigh;
        total.SumLow += acc.SumLow;
        total.Rising &= acc.Rising;
        for (int k = 0; k < TallyKeys; ++k) total.Above[k] += acc.Above[k];
        counters.push_back(acc.Counters.data());
    }
    total.Counters.assign(TimeCounterCount, 0);
    TPassControl control;
    RunChunks(int64_t(TimeCounterCount), 1 << 14, threads, control, [&](int64_t, int64_t begin, int64_t end) {
        for (const uint32_t* part : counters)
            for (int64_t i = begin; i < end; ++i) total.Counters[size_t(i)] += part[i];
    });
    return total;
}

}  // namespace

TLogSummary SummarizeLog(const TScanRecord* records, int32_t count, int threads) {
    TLogSummary summary;
    summary.Records = count;
    summary.FirstLba = records[0].Lba;
    summary.LastLba = records[count - 1].Lba;

    TCategoryTally tally = StartCategoryTally();
    std::vector<TChunkCheck> checks(size_t(ChunkCountOf(count, ChunkRecords)));
    TPassSlots<TTimeAccumulator> slots(threads, TTimeAccumulator());
    TPassControl control;
    RunChunks(count, ChunkRecords, threads, control, [&](int64_t chunk, int64_t begin, int64_t end) {
        slots.With([&](TTimeAccumulator& acc) {
            AccumulateChunk(records, int32_t(begin), int32_t(end), tally.RisingBounds, acc, checks[size_t(chunk)]);
        });
    });
    const TTimeAccumulator acc = Merge(slots.All(), threads);
    TStepFinder step;
    for (size_t chunk = 0; chunk < checks.size(); ++chunk) {
        const int32_t begin = int32_t(chunk) * ChunkRecords;
        step.AddChunk(records, begin, std::min(count, begin + ChunkRecords), checks[chunk].Step, checks[chunk].Steady);
    }
    AddTimesAbove(tally, acc.Above, count);

    summary.Histogram = TimeBinsOf(acc.Counters);
    summary.Counts = CategoryCountsOf(tally);
    summary.Step = step.Finish(records, count);
    summary.Rising = acc.Rising;
    summary.MinTime = acc.Min;
    summary.MaxTime = acc.Max;
    summary.SlowestIndex = acc.MaxIndex;
    summary.SlowestLba = records[acc.MaxIndex].Lba;
    summary.MeanTime = ((long double)int64_t(acc.SumHigh) * 4294967296.0L + (long double)acc.SumLow) / count;

    const std::vector<int64_t> times = TimesOfRanks(
        records, count, summary.Histogram, {NearestRank(count, 500), NearestRank(count, 990), NearestRank(count, 999)},
        acc.Counters.data() + 2 * size_t(TimeBinCount), threads);
    summary.MedianTime = times[0];
    summary.P99Time = times[1];
    summary.P999Time = times[2];
    return summary;
}
