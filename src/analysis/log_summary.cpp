#include "log_summary.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

#include "block_scan.h"
#include "lba_step.h"
#include "parallel_chunks.h"
#include "scan_compare.h"
#include "time_ranks.h"

namespace {

// Records per block of the counting pass: small enough to stay in the
// cache between the time count and the look at the extremes, the sums and
// the LBAs of the same block, while the count asks for the next block ahead.
constexpr int32_t BlockRecords = int32_t(TimeCountLookAheadBytes / sizeof(TScanRecord));

// Records per chunk of the pass on several threads: whole blocks, many
// chunks per thread so that the threads end together.
constexpr int32_t ChunkRecords = 64 * BlockRecords;

// One thread's share of the pass; the time counters are made by the thread
// on its first chunk, so that the threads clear their own, and folded into
// its bins by the thread after its last.
struct TTimeAccumulator {
    int64_t Min = INT64_MAX, Max = INT64_MIN;  // of the read blocks
    int32_t MaxIndex = -1;  // the first read record of Max among those seen here; -1: none read
    uint64_t Unreadable = 0;  // Times' count of them, once the thread is done
    uint64_t SumHigh = 0;  // sum of time >> 32, wrapping
    uint64_t SumLow = 0;   // sum of the low 32 bits: with SumHigh, the exact total
    bool Rising = true;
    uint64_t Above[TallyKeys] = {};
    std::optional<TTimeCounts> Times;
    std::vector<uint32_t> Bins;  // TimeBinCount, of all its times
};

// The category tally's keys, and whether the time counters give their counts.
struct TTallyPlan {
    int64_t Keys[TallyKeys];
    bool FromCounters;
    TKeptBlocks* Pool;  // the time counters' memory
};

// What the step finder needs of each chunk once the chunks before it are known.
struct TChunkCheck {
    uint64_t Step = 0;
    bool Steady = false;
};

// The loops over a block that is in the cache: the times, the rest, and the
// category tally where the counters cannot give it.
void AccumulateBlock(const TScanRecord* records, int32_t begin, int32_t end, const TTallyPlan& tally, uint64_t step,
                     uint64_t previous, TTimeAccumulator& acc, bool& steady) {
    const uint64_t unreadableBefore = acc.Times->Unreadable();
    acc.Times->Count(records + begin, end - begin);
    const int64_t unreadable = int64_t(acc.Times->Unreadable() - unreadableBefore);
    TBlockStats stats = BlockStats(records, begin, end, step, previous);
    if (unreadable > 0) LeaveOutUnreadable(records, begin, end, stats);
    if (!tally.FromCounters) TallyTimesAbove(records + begin, end - begin, tally.Keys, acc.Above);
    const bool someRead = unreadable < end - begin;
    if (someRead && (acc.MaxIndex < 0 || stats.Max > acc.Max || (stats.Max == acc.Max && begin < acc.MaxIndex))) {
        int32_t index = begin;
        // The first of Max, which is a read block's time.
        while (records[index].Time != stats.Max) ++index;
        acc.Max = stats.Max;
        acc.MaxIndex = index;
    }
    acc.Min = std::min(acc.Min, stats.Min);
    acc.SumHigh += stats.SumHigh;
    acc.SumLow += stats.SumLow;
    steady &= stats.Steady;
}

// A chunk of one step rises when the step does; another is looked at again.
bool ChunkRises(const TScanRecord* records, int32_t begin, int32_t end, const TChunkCheck& check) {
    const int32_t first = begin > 0 ? begin - 1 : 0;
    if (check.Steady) return StepsRise(records[first].Lba, end - 1 - first, check.Step);
    return FirstRecordOutOfOrder(records + first, end - first) < 0;
}

void AccumulateChunk(const TScanRecord* records, int32_t begin, int32_t end, const TTallyPlan& tally,
                     TTimeAccumulator& acc, TChunkCheck& check) {
    if (!acc.Times) acc.Times.emplace(*tally.Pool);
    uint64_t previous;
    ChunkStepCheck(records, begin, end, check.Step, previous);
    check.Steady = true;
    for (int32_t block = begin; block < end; block += BlockRecords) {
        const int32_t blockEnd = std::min(end, block + BlockRecords);
        MapAhead(records, block, begin, end, BlockRecords);  // the count's look ahead
        AccumulateBlock(records, block, blockEnd, tally, check.Step, previous, acc, check.Steady);
        previous = uint64_t(records[blockEnd - 1].Lba);
    }
    acc.Rising = acc.Rising && ChunkRises(records, begin, end, check);
}

// The threads' shares in one: exact sums and the first record of the largest time.
TTimeAccumulator Merge(const std::vector<TTimeAccumulator>& slots) {
    TTimeAccumulator total;
    for (const TTimeAccumulator& acc : slots) {
        if (!acc.Times) continue;
        if (acc.MaxIndex >= 0 && (total.MaxIndex < 0 || acc.Max > total.Max ||
                                  (acc.Max == total.Max && acc.MaxIndex < total.MaxIndex))) {
            total.Max = acc.Max;
            total.MaxIndex = acc.MaxIndex;
        }
        total.Min = std::min(total.Min, acc.Min);
        total.SumHigh += acc.SumHigh;
        total.SumLow += acc.SumLow;
        total.Unreadable += acc.Unreadable;
        total.Rising &= acc.Rising;
        for (int k = 0; k < TallyKeys; ++k) total.Above[k] += acc.Above[k];
    }
    return total;
}

std::vector<const TTimeCounts*> TimeCountsOf(const std::vector<TTimeAccumulator>& shares) {
    std::vector<const TTimeCounts*> parts;
    for (const TTimeAccumulator& acc : shares)
        if (acc.Times) parts.push_back(&*acc.Times);
    return parts;
}

std::vector<uint32_t> HistogramOf(const std::vector<TTimeAccumulator>& shares) {
    std::vector<uint32_t> bins(TimeBinCount, 0);
    for (const TTimeAccumulator& acc : shares)
        for (size_t bin = 0; bin < acc.Bins.size(); ++bin) bins[bin] += acc.Bins[bin];
    return bins;
}

// One log's part of the pass: the chunks' step checks and the threads' shares.
struct TLogPass {
    int32_t ChunkRecords = ::ChunkRecords;
    std::vector<TChunkCheck> Checks;
    std::vector<TTimeAccumulator> Shares;
};

void StartLogPass(TLogPass& pass, int32_t count, int32_t chunkRecords, int threads) {
    pass.ChunkRecords = chunkRecords;
    pass.Checks.resize(size_t(ChunkCountOf(count, chunkRecords)));
    pass.Shares.resize(size_t(std::max(threads, 1)));
}

// The pool a pass takes its counters from: the caller's, or own, made here.
TKeptBlocks* PoolOf(TKeptBlocks* given, std::unique_ptr<TKeptBlocks>& own) {
    if (given) return given;
    own = std::make_unique<TKeptBlocks>();
    return own.get();
}

TTallyPlan PlanTally(const TCategoryTally& tally, TKeptBlocks* pool) {
    TTallyPlan plan;
    std::copy(std::begin(tally.RisingBounds), std::end(tally.RisingBounds), plan.Keys);
    plan.FromCounters = TTimeCounts::InExactRange(plan.Keys);
    plan.Pool = pool;
    return plan;
}

// The counters of the pass's shares, made before the threads start: shares
// of about records each, and extra ones.
void PrepareCounters(const TTallyPlan& plan, int threads, int64_t chunks, int64_t records, size_t extra) {
    const int64_t shares = std::max<int64_t>(1, std::min<int64_t>(std::max(threads, 1), chunks));
    TTimeCounts::Prepare(*plan.Pool, size_t(shares) + extra, records / shares);
}

// A thread's counters folded into its bins, on the thread, once it is done.
void FoldShare(TTimeAccumulator& acc, const TTallyPlan& plan) {
    if (!acc.Times) return;
    acc.Bins.assign(TimeBinCount, 0);
    acc.Times->AddBinsTo(acc.Bins.data());
    acc.Unreadable = acc.Times->Unreadable();
    if (plan.FromCounters) acc.Times->AddCountsAbove(plan.Keys, acc.Above);
}

// A log's summary from its part of the pass, once that is done.
TLogSummary SummaryOf(const TLogRecords& log, TLogPass& pass, TCategoryTally tally, int threads) {
    const TScanRecord* records = log.Records;
    const int32_t count = log.Count;
    TLogSummary summary;
    summary.Records = count;
    summary.FirstLba = records[0].Lba;
    summary.LastLba = records[count - 1].Lba;
    const TTimeAccumulator acc = Merge(pass.Shares);
    TStepFinder step;
    for (size_t chunk = 0; chunk < pass.Checks.size(); ++chunk) {
        const int32_t begin = int32_t(chunk) * pass.ChunkRecords;
        const TChunkCheck& check = pass.Checks[chunk];
        step.AddChunk(records, begin, std::min(count, begin + pass.ChunkRecords), check.Step, check.Steady);
    }
    AddTimesAbove(tally, acc.Above, count);

    summary.Histogram = HistogramOf(pass.Shares);
    summary.Counts = CategoryCountsOf(tally);
    summary.Step = step.Finish(records, count);
    summary.Rising = acc.Rising;
    summary.Unreadable = int32_t(acc.Unreadable);
    const int64_t read = summary.ReadBlocks();
    if (read == 0) return summary;
    summary.MinTime = acc.Min;
    summary.MaxTime = acc.Max;
    summary.SlowestIndex = acc.MaxIndex;
    summary.SlowestLba = records[acc.MaxIndex].Lba;
    // An unreadable time is below 2^32: it is all in the low sum.
    const uint64_t readSumLow = acc.SumLow - acc.Unreadable * uint64_t(UnreadableBlockTime);
    summary.MeanTime = ((long double)int64_t(acc.SumHigh) * 4294967296.0L + (long double)readSumLow) / read;

    const TExactTimes exact(TimeCountsOf(pass.Shares));
    const std::vector<int64_t> ranked = ReadTimesOfRanks(
        log.Records, log.Count, summary.Histogram, {NearestRank(read, 500), NearestRank(read, 990), NearestRank(read, 999)},
        int64_t(acc.Unreadable), &exact, threads);
    summary.MedianTime = ranked[0];
    summary.P99Time = ranked[1];
    summary.P999Time = ranked[2];
    return summary;
}

}  // namespace

std::vector<TLogSummary> SummarizeLogs(const std::vector<TLogRecords>& logs, const TCategoryBounds& bounds,
                                       int threads, TKeptBlocks* pool) {
    std::unique_ptr<TKeptBlocks> ownPool;  // outlives the passes' counters, made after it
    const TCategoryTally tally = StartCategoryTally(bounds);
    const TTallyPlan plan = PlanTally(tally, PoolOf(pool, ownPool));
    std::vector<TLogPass> passes(logs.size());
    std::vector<int64_t> counts;
    int64_t chunks = 0;
    for (size_t i = 0; i < logs.size(); ++i) {
        StartLogPass(passes[i], logs[i].Count, ChunkRecords, threads);
        counts.push_back(logs[i].Count);
        chunks += int64_t(passes[i].Checks.size());
    }
    const int64_t records = std::accumulate(counts.begin(), counts.end(), int64_t(0));
    PrepareCounters(plan, threads, chunks, records, logs.size());
    TPassControl control;
    RunChunksOfInputs(
        counts, ChunkRecords, threads, control,
        [&](int share, size_t log, int64_t chunk, int64_t begin, int64_t end) {
            TLogPass& pass = passes[log];
            AccumulateChunk(logs[log].Records, int32_t(begin), int32_t(end), plan, pass.Shares[size_t(share)],
                            pass.Checks[size_t(chunk)]);
        },
        [&](int share) {  // of every log the thread helped with
            for (TLogPass& pass : passes) FoldShare(pass.Shares[size_t(share)], plan);
        });
    std::vector<TLogSummary> summaries;
    for (size_t i = 0; i < logs.size(); ++i) {
        summaries.push_back(SummaryOf(logs[i], passes[i], tally, threads));
        summaries.back().Bounds = bounds;
    }
    return summaries;
}

TLogSummary SummarizeLog(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds, int threads,
                         TKeptBlocks* pool) {
    return SummarizeLogs({{records, count}}, bounds, threads, pool)[0];
}

struct TSummaryPass::TState {
    TLogRecords Log;
    TCategoryBounds Bounds;
    int Threads;
    std::unique_ptr<TKeptBlocks> OwnPool;  // outlives the pass's counters, made after it
    TCategoryTally Tally;
    TTallyPlan Plan;
    TLogPass Pass;
};

TSummaryPass::TSummaryPass(const TLogRecords& log, const TCategoryBounds& bounds, int threads, int32_t chunkRecords,
                           TKeptBlocks* pool)
    : state_(new TState{log, bounds, threads, nullptr, StartCategoryTally(bounds), {}, {}}) {
    state_->Plan = PlanTally(state_->Tally, PoolOf(pool, state_->OwnPool));
    StartLogPass(state_->Pass, log.Count, chunkRecords, threads);
    PrepareCounters(state_->Plan, threads, int64_t(state_->Pass.Checks.size()), log.Count, 1);
}

TSummaryPass::~TSummaryPass() = default;

void TSummaryPass::Chunk(int share, int64_t chunk, int32_t begin, int32_t end) {
    AccumulateChunk(state_->Log.Records, begin, end, state_->Plan, state_->Pass.Shares[size_t(share)],
                    state_->Pass.Checks[size_t(chunk)]);
}

void TSummaryPass::FinishShare(int share) { FoldShare(state_->Pass.Shares[size_t(share)], state_->Plan); }

TLogSummary TSummaryPass::Result() {
    TLogSummary summary = SummaryOf(state_->Log, state_->Pass, state_->Tally, state_->Threads);
    summary.Bounds = state_->Bounds;
    return summary;
}
