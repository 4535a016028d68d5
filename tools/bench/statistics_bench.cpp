// The recount of the categories against a plain pass over the same times.
#include <cstdio>

#include "bench_support.h"
#include "categories.h"

namespace {

constexpr int64_t Records = BenchRecords;

// One sample log of 2^26 records, published as the open log.
void PublishSample() {
    static const bool published = [] {
        PublishLog(SampleImage(1).data(), SampleLayout(1), "");
        return true;
    }();
    (void)published;
}

void BM_SumTimes(benchmark::State& state) {
    PublishSample();
    for (auto _ : state) benchmark::DoNotOptimize(SumTimes(LogRecords, RecordCount));
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void BM_UpdateStatistics(benchmark::State& state) {
    PublishSample();
    for (auto _ : state) {
        UpdateStatistics();
        benchmark::DoNotOptimize(CategoryCounts);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

BENCHMARK(BM_SumTimes)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_UpdateStatistics)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sum = reporter.best["BM_SumTimes"];
    const double count = reporter.best["BM_UpdateStatistics"];
    if (sum > 0 && count > 0)
        std::printf("UpdateStatistics / plain pass over %lld records: %.3f (goal <= 1.15)\n", (long long)Records,
                    count / sum);
    return 0;
}
