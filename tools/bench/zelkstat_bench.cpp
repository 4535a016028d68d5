// zelkstat's passes against the plain pass over the same 2^26 records.
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "log_summary.h"
#include "scan_compare.h"
#include "slow_blocks.h"
#include "surface_map.h"

namespace {

const int32_t Records = int32_t(BenchRecords);

void BM_PlainPass(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(SumTimes(records, Records));
}

void BM_Summary(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(SummarizeLog(records, Records, Threads()));
}

void BM_Slow(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    for (auto _ : state) benchmark::DoNotOptimize(ScanSlowBlocks(records, Records, 150000, 1, Threads()));
}

void BM_Map(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    const TMapPlan plan = PlanMap(Records, DefaultMapWidth, 0);
    for (auto _ : state) benchmark::DoNotOptimize(MapCells(records, Records, plan, Threads()));
}

// A rescan of the same disk: the same LBAs, times of another seed.
void BM_Compare(benchmark::State& state) {
    const TScanRecord *before = SampleRecords(1), *after = SampleRecords(2);
    for (auto _ : state) benchmark::DoNotOptimize(CompareScans(before, Records, after, Records, Threads()));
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
    for (auto _ : state) benchmark::DoNotOptimize(CompareScans(before, Records, after, Records, Threads()));
}

#define ZELKSTAT_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
ZELKSTAT_BENCH(BM_PlainPass);
ZELKSTAT_BENCH(BM_Summary);
ZELKSTAT_BENCH(BM_Slow);
ZELKSTAT_BENCH(BM_Map);
ZELKSTAT_BENCH(BM_Compare);
ZELKSTAT_BENCH(BM_CompareRescan);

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
    const TGoal goals[] = {{"BM_Summary", "summary", 1, 2.2},
                           {"BM_Slow", "slow", 1, 1.2},
                           {"BM_Map", "map before encoding", 1, 1.3},
                           {"BM_Compare", "compare / two plain passes", 2, 1.5},
                           {"BM_CompareRescan", "compare, rescan / two plain", 2, 1.5}};
    std::printf("zelkstat over %d records, best of the runs, against the plain pass:\n", Records);
    for (const TGoal& goal : goals)
        if (reporter.best.count(goal.Name))
            std::printf("  %-28s %.3f (goal <= %.1f)\n", goal.Text, reporter.best[goal.Name] / (plain * goal.Passes),
                        goal.Goal);
    return 0;
}
