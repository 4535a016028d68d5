// The recount of the categories against a plain pass over the same times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "categories.h"
#include "sample_log.h"
#include "scan_log.h"

namespace {

constexpr int64_t Records = int64_t(1) << 26;

// One sample log of 2^26 records, published as the open log.
const std::vector<uint8_t>& PublishedSample() {
    static const std::vector<uint8_t> image = [] {
        SampleLogOptions options;
        options.RecordCount = Records;
        std::vector<uint8_t> bytes = MakeSampleLog(options);
        TLogLayout layout;
        if (bytes.empty() || !LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout)) std::abort();
        PublishLog(bytes.data(), layout, "");
        return bytes;
    }();
    return image;
}

void BM_SumTimes(benchmark::State& state) {
    PublishedSample();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < RecordCount; ++i) sum += LogRecords[i].Time;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

void BM_UpdateStatistics(benchmark::State& state) {
    PublishedSample();
    for (auto _ : state) {
        UpdateStatistics();
        benchmark::DoNotOptimize(CategoryCounts);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}

BENCHMARK(BM_SumTimes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UpdateStatistics)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Shows the runs as usual and keeps each one's time per iteration.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sum = reporter.times["BM_SumTimes/min_time:2.000"];
    const double count = reporter.times["BM_UpdateStatistics/min_time:2.000"];
    if (sum > 0 && count > 0)
        std::printf("UpdateStatistics / plain pass over %lld records: %.3f (goal <= 1.15)\n", (long long)Records,
                    count / sum);
    return 0;
}
