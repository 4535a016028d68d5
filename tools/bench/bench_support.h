#pragma once
// What the benchmarks share: sample logs of 2^26 records, the plain pass
// every ratio is measured against, and a reporter that keeps each
// benchmark's best time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "sample_log.h"
#include "scan_log.h"

constexpr int64_t BenchRecords = int64_t(1) << 26;

// A sample log image of BenchRecords records of the writer's mix, one per seed.
inline const std::vector<uint8_t>& SampleImage(uint32_t seed) {
    static std::map<uint32_t, std::vector<uint8_t>> images;
    std::vector<uint8_t>& image = images[seed];
    if (image.empty()) {
        SampleLogOptions options;
        options.RecordCount = BenchRecords;
        options.Seed = seed;
        image = MakeSampleLog(options);
        if (image.empty()) std::abort();
    }
    return image;
}

inline TLogLayout SampleLayout(uint32_t seed) {
    const std::vector<uint8_t>& image = SampleImage(seed);
    TLogLayout layout;
    if (!LocateLogParts(image.data(), uint32_t(image.size()), layout)) std::abort();
    return layout;
}

inline const TScanRecord* SampleRecords(uint32_t seed) {
    return reinterpret_cast<const TScanRecord*>(SampleImage(seed).data() + SampleLayout(seed).RecordsOffset);
}

// The plain pass: the sum of the times, one read of every record.
inline int64_t SumTimes(const TScanRecord* records, int32_t count) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += records[i].Time;
    return sum;
}

// Shows the runs as usual and keeps each benchmark's best time per
// iteration: the least disturbed by whatever else the machine does.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            if (!best.count(name) || time < best[name]) best[name] = time;
        }
    }
    std::map<std::string, double> best;
};
