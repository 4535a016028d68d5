// zelkstat's passes against the plain pass over the same 2^26 records, both
// on all the threads a pass takes (ZELK_THREADS pins their count).
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "command_output.h"
#include "latency_zones.h"
#include "log_exports.h"
#include "log_summary.h"
#include "parallel_chunks.h"
#include "scan_compare.h"
#include "slow_blocks.h"
#include "surface_map.h"
#include "text_out.h"
#include "zelk_log.h"

namespace {

const int32_t Records = int32_t(BenchRecords);

int Threads() {
    static const int threads = PassThreadCount();
    return threads;
}

// The plain pass on all threads: the sum of the times, chunk by chunk.
int64_t SumTimesOnAllThreads(const TScanRecord* records, int32_t count, int threads) {
    std::atomic<int64_t> total{0};
    TPassControl control;
    RunChunks(count, 1 << 17, threads, control, [&](int64_t, int64_t begin, int64_t end) {
        total += SumTimes(records + begin, int32_t(end - begin));
    });
    return total;
}

void BM_PlainPass(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(SumTimesOnAllThreads(records, Records, Threads()));
}

void BM_Summary(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    TKeptBlocks pool;  // the counters' memory from one run to the next, as a long-lived caller keeps it
    for (auto _ : state) benchmark::DoNotOptimize(SummarizeLog(records, Records, DefaultBounds, Threads(), &pool));
}

void BM_Slow(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(ScanSlowBlocks(records, Records, 150000, 1, Threads()));
}

void BM_Map(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    const TMapPlan plan = PlanMap(Records, DefaultMapWidth, 0);
    for (auto _ : state) benchmark::DoNotOptimize(MapCells(records, Records, plan, DefaultBounds, Threads()));
}

// A picture of a given height, its cells filled from the records spread over them.
void BM_MapFilled(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    const TMapPlan plan = PlanMap(Records, DefaultMapWidth, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(MapCells(records, Records, plan, DefaultBounds, Threads()));
}

void BM_Zones(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(LatencyZones(records, Records, DefaultZoneCount, Threads()));
}

// The customer's report, its page included, as the command and the viewer make it.
void BM_Report(benchmark::State& state) {
    TLog log;
    log.Path = "bench.bin";
    log.Records = SampleRecords(1);
    log.Count = Records;
    const TMapPlan plan = PlanMap(Records, DefaultMapWidth, 0);
    for (auto _ : state) benchmark::DoNotOptimize(ReportHtml(log, plan, TCategoryScheme(), Threads()).size());
}

// A rescan of the same disk: the same LBAs, times of another seed.
// The whole command: the comparison and its text, written in large pieces to nowhere.
size_t CompareWithOutput(const TScanRecord* before, const TScanRecord* after) {
    TLog oldLog, newLog;
    oldLog.Path = "old.bin";
    newLog.Path = "new.bin";
    size_t bytes = 0;
    TTextOut out([&](const std::string& text) { bytes += text.size(); });
    WriteCompareText(oldLog, newLog, CompareScans(before, Records, after, Records, DefaultBounds, Threads()), Threads(),
                     out);
    out.Flush();
    return bytes;
}

// The comparison alone, for where the whole command's time goes.
void BM_CompareWithoutText(benchmark::State& state) {
    const TScanRecord *before = SampleRecords(1), *after = SampleRecords(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareScans(before, Records, after, Records, DefaultBounds, Threads()).Worse.size());
}

void BM_Compare(benchmark::State& state) {
    const TScanRecord *before = SampleRecords(1), *after = SampleRecords(2);
    for (auto _ : state) benchmark::DoNotOptimize(CompareWithOutput(before, after));
}

// The text alone of a comparison made once, for where the whole command's time goes.
void BM_CompareTextAlone(benchmark::State& state) {
    static const TComparison comparison =
        CompareScans(SampleRecords(1), Records, SampleRecords(2), Records, DefaultBounds, Threads());
    TLog oldLog, newLog;
    for (auto _ : state) {
        size_t bytes = 0;
        TTextOut out([&](const std::string& text) { bytes += text.size(); });
        WriteCompareText(oldLog, newLog, comparison, Threads(), out);
        out.Flush();
        benchmark::DoNotOptimize(bytes);
    }
}

// The rescan the command is for: the same log with a few known blocks made
// slower (one in 65536, to the last category), against the first scan.
const TScanRecord* RescanRecords() {
    static const std::vector<TScanRecord> rescan = [] {
        const TScanRecord* records = SampleRecords(1);
        std::vector<TScanRecord> copy(records, records + Records);
        for (int32_t i = 12345; i < Records; i += 65536) copy[size_t(i)].Time = 900000;
        return copy;
    }();
    return rescan.data();
}

void BM_CompareRescan(benchmark::State& state) {
    const TScanRecord *before = SampleRecords(1), *after = RescanRecords();
    for (auto _ : state) benchmark::DoNotOptimize(CompareWithOutput(before, after));
}

// Ten logs of 2^23 records: summaries side by side against the plain pass
// over all of them. Ten distinct logs, none in the cache when its turn comes:
// the eight eighths of one sample and two of another's.
constexpr int TenLogs = 10;
constexpr int32_t TenLogRecords = Records / 8;
const TScanRecord* TenthLog(int log) { return SampleRecords(log < 8 ? 1 : 2) + int64_t(log % 8) * TenLogRecords; }

// The plain pass over all ten logs as one pass: their chunks shared out by
// one pool of threads, which starts once, as the side-by-side summaries' does.
int64_t SumTimesOfTenLogs(int threads) {
    constexpr int64_t ChunkSize = 1 << 17, LogChunks = TenLogRecords / ChunkSize;
    std::atomic<int64_t> total{0};
    TPassControl control;
    RunChunks(TenLogs * LogChunks, 1, threads, control, [&](int64_t chunk, int64_t, int64_t) {
        total += SumTimes(TenthLog(int(chunk / LogChunks)) + chunk % LogChunks * ChunkSize, int32_t(ChunkSize));
    });
    return total;
}

void BM_PlainPassTenLogs(benchmark::State& state) {
    TenthLog(TenLogs - 1);  // both samples made before the timing, not in its first run
    for (auto _ : state) benchmark::DoNotOptimize(SumTimesOfTenLogs(Threads()));
}

void BM_SummaryTenLogs(benchmark::State& state) {
    std::vector<TLogRecords> logs;
    for (int log = 0; log < TenLogs; ++log) logs.push_back({TenthLog(log), TenLogRecords});
    TKeptBlocks pool;
    for (auto _ : state) benchmark::DoNotOptimize(SummarizeLogs(logs, DefaultBounds, Threads(), &pool));
}

#define ZELKSTAT_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
ZELKSTAT_BENCH(BM_PlainPass);
ZELKSTAT_BENCH(BM_Summary);
ZELKSTAT_BENCH(BM_Slow);
ZELKSTAT_BENCH(BM_Map);
ZELKSTAT_BENCH(BM_MapFilled);
ZELKSTAT_BENCH(BM_Zones);
ZELKSTAT_BENCH(BM_Report);
ZELKSTAT_BENCH(BM_CompareWithoutText);
ZELKSTAT_BENCH(BM_Compare);
ZELKSTAT_BENCH(BM_CompareTextAlone);
ZELKSTAT_BENCH(BM_CompareRescan);
ZELKSTAT_BENCH(BM_PlainPassTenLogs);
ZELKSTAT_BENCH(BM_SummaryTenLogs);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.best["BM_PlainPass"];
    if (plain <= 0) return 0;
    struct TGoal {
        const char* Name;
        const char* Text;
        double Passes, Goal;
    };
    const TGoal goals[] = {{"BM_Summary", "summary", 1, 1.5},
                           {"BM_Slow", "slow", 1, 1.2},
                           {"BM_Map", "map before encoding", 1, 1.3},
                           {"BM_MapFilled", "map 1024 x 1000 filled", 1, 0},
                           {"BM_Zones", "zones (200)", 1, 0},
                           {"BM_Report", "report (page included)", 1, 2.0},
                           {"BM_CompareWithoutText", "compare alone / two plain", 2, 0},
                           {"BM_Compare", "compare + text / two plain", 2, 1.5},
                           {"BM_CompareTextAlone", "compare's text alone / two", 2, 0},
                           {"BM_CompareRescan", "compare + text, rescan / two", 2, 1.5}};
    std::printf("zelkstat over %d records on %d threads, best of the runs, against the plain pass on as many:\n",
                Records, Threads());
    for (const TGoal& goal : goals)
        if (reporter.best.count(goal.Name)) {
            std::printf("  %-28s %.3f", goal.Text, reporter.best[goal.Name] / (plain * goal.Passes));
            std::printf(goal.Goal > 0 ? " (goal <= %.1f)\n" : "\n", goal.Goal);
        }
    if (reporter.best["BM_PlainPassTenLogs"] > 0)
        std::printf("  %-28s %.3f (goal <= 1.3)\n", "summary of ten logs of 2^23",
                    reporter.best["BM_SummaryTenLogs"] / reporter.best["BM_PlainPassTenLogs"]);
    return 0;
}
