// The viewer's open pass (the category counts and the strip in one look at
// each record) against a plain pass that sums the same times, both on all
// processors and both on one thread, with the same chunks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "categories.h"
#include "growing_tally.h"
#include "open_pass.h"
#include "parallel_chunks.h"

namespace {

constexpr int32_t StripWidth = 597;  // the strip's width in the main dialog
constexpr int64_t MinChunkRecords = 65536;  // as the viewer asks

template <bool AllCores>
int Threads() { return AllCores ? PassThreadCount() : 1; }

template <bool AllCores>
void BM_PlainPass(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    const TOpenPassPlan plan = PlanOpenPass(int32_t(BenchRecords), StripWidth, MinChunkRecords);
    for (auto _ : state) {
        std::vector<int64_t> sums(size_t(plan.Chunks));
        TPassControl control;
        RunChunks(BenchRecords, plan.ChunkRecords, Threads<AllCores>(), control, [&](int64_t chunk, int64_t begin, int64_t end) {
            sums[size_t(chunk)] = SumTimes(records + begin, int32_t(end - begin));
        });
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(state.iterations() * BenchRecords);
}

template <bool AllCores>
void BM_OpenPass(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    const TOpenPassPlan plan = PlanOpenPass(int32_t(BenchRecords), StripWidth, MinChunkRecords);
    for (auto _ : state) {
        TOpenPass pass(plan, StartCategoryTally(DefaultBounds));
        pass.Run([&](int64_t begin, int32_t, TScanRecord*) { return records + begin; }, Threads<AllCores>());
        benchmark::DoNotOptimize(pass.Counts());
    }
    state.SetItemsProcessed(state.iterations() * BenchRecords);
}

// The same records taken as a growing log's looks take them: 3,125 at a time
// (a quarter of a second of a scan at 12,500 records a second), on one thread.
void BM_GrowingOneThread(benchmark::State& state) {
    const TScanRecord* records = SampleRecords(1);
    constexpr int32_t LookRecords = 3125;
    for (auto _ : state) {
        TGrowingTally tally(DefaultBounds, TCategoryCounts{}, 0, nullptr, 0, 1, StripWidth);
        for (int64_t at = 0; at < BenchRecords; at += LookRecords)
            tally.Add(records + at, std::min<int64_t>(LookRecords, BenchRecords - at));
        benchmark::DoNotOptimize(tally.Counts());
    }
    state.SetItemsProcessed(state.iterations() * BenchRecords);
}

void BM_PlainAllCores(benchmark::State& state) { BM_PlainPass<true>(state); }
void BM_PlainOneThread(benchmark::State& state) { BM_PlainPass<false>(state); }
void BM_OpenAllCores(benchmark::State& state) { BM_OpenPass<true>(state); }
void BM_OpenOneThread(benchmark::State& state) { BM_OpenPass<false>(state); }

BENCHMARK(BM_PlainAllCores)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_OpenAllCores)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_PlainOneThread)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_OpenOneThread)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_GrowingOneThread)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SampleImage(1);  // made before the timing
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* pass, const char* plain, int threads, double goal) {
        const double a = reporter.best[pass], b = reporter.best[plain];
        if (a > 0 && b > 0)
            std::printf("open pass / plain pass over %lld records on %d thread(s): %.3f (goal <= %.2f)\n",
                        (long long)BenchRecords, threads, a / b, goal);
    };
    ratio("BM_OpenAllCores", "BM_PlainAllCores", PassThreadCount(), 1.5);
    ratio("BM_OpenOneThread", "BM_PlainOneThread", 1, 1.2);
    const double growing = reporter.best["BM_GrowingOneThread"], open = reporter.best["BM_OpenOneThread"];
    if (growing > 0 && open > 0)
        std::printf("a growing log's looks / open pass per record on 1 thread: %.3f (goal <= 1.00)\n", growing / open);
    return 0;
}
