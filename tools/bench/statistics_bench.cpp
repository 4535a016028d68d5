// The recount of the categories and the block search without a match,
// each against a plain pass over the same times (the search on one thread
// and on every core, each against the plain pass on as many).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

#include "bench_support.h"
#include "block_search.h"
#include "categories.h"
#include "parallel_chunks.h"
#include "strip_columns.h"

namespace {

constexpr int64_t Records = BenchRecords;

// One sample log of 2^26 records.
const TScanLog& Sample() {
    static const TScanLog log = ScanLogOf(SampleImage(1).data(), SampleLayout(1), "", "");
    return log;
}

void BM_SumTimes(benchmark::State& state) {
    const TScanLog& log = Sample();
    for (auto _ : state) benchmark::DoNotOptimize(SumTimes(log.Records, log.RecordCount));
    state.SetItemsProcessed(state.iterations() * log.RecordCount);
}

void BM_CountCategories(benchmark::State& state) {
    const TScanLog& log = Sample();
    for (auto _ : state) benchmark::DoNotOptimize(CountCategories(log.Records, log.RecordCount, DefaultBounds));
    state.SetItemsProcessed(state.iterations() * log.RecordCount);
}

// The plain pass on every core, in the chunks of the summary's pass.
void BM_SumTimesAllCores(benchmark::State& state) {
    const TScanLog& log = Sample();
    for (auto _ : state) {
        std::atomic<int64_t> total{0};
        TPassControl control;
        RunChunks(log.RecordCount, 1 << 17, PassThreadCount(), control, [&](int64_t, int64_t begin, int64_t end) {
            total += SumTimes(log.Records + begin, int32_t(end - begin));
        });
        benchmark::DoNotOptimize(total.load());
    }
    state.SetItemsProcessed(state.iterations() * log.RecordCount);
}

// The worst search: no record matches, so both parts run, over the whole log.
void FindNoMatch(benchmark::State& state, int threads) {
    const TScanLog& log = Sample();
    const TTimeRange none = {INT64_MIN + 1, INT64_MIN + 2};  // no sample time is near the minimum
    for (auto _ : state) {
        const int32_t found = FindRecordInRange(log.Records, log.RecordCount, log.RecordCount / 2, none, threads);
        if (found != -1) std::abort();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * log.RecordCount);
}
void BM_FindNoMatch(benchmark::State& state) { FindNoMatch(state, 1); }
void BM_FindNoMatchAllCores(benchmark::State& state) { FindNoMatch(state, PassThreadCount()); }

// The overview strip's pass: the slowest record of each column's group, on the
// strip's width in the main dialog.
void BM_StripColumns(benchmark::State& state) {
    const TScanLog& log = Sample();
    uint8_t categories[597];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClassifyStripColumns(log.Records, log.RecordCount, 597, DefaultBounds, categories));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * log.RecordCount);
}

BENCHMARK(BM_SumTimes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_CountCategories)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_FindNoMatch)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_SumTimesAllCores)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_FindNoMatchAllCores)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->UseRealTime();
BENCHMARK(BM_StripColumns)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sum = reporter.best["BM_SumTimes"];
    const double count = reporter.best["BM_CountCategories"];
    if (sum > 0 && count > 0)
        std::printf("CountCategories / plain pass over %lld records: %.3f (goal <= 1.15)\n", (long long)Records,
                    count / sum);
    const double search = reporter.best["BM_FindNoMatch"];
    if (sum > 0 && search > 0)
        std::printf("search without a match / plain pass over %lld records: %.3f (goal <= 1.2)\n",
                    (long long)Records, search / sum);
    const double sumAll = reporter.best["BM_SumTimesAllCores"], searchAll = reporter.best["BM_FindNoMatchAllCores"];
    if (sumAll > 0 && searchAll > 0)
        std::printf("search without a match / plain pass over %lld records on %d threads: %.3f (goal <= 1.5)\n",
                    (long long)Records, PassThreadCount(), searchAll / sumAll);
    const double strip = reporter.best["BM_StripColumns"];
    if (sum > 0 && strip > 0)
        std::printf("Strip columns / plain pass over %lld records: %.3f (goal <= 1.2)\n", (long long)Records,
                    strip / sum);
    return 0;
}
