// The difference of two scans of 2^26 records each (a rescan, and two
// unrelated logs) against a plain all-core pass over both logs' times, and
// the heap and the private bytes the pass takes beyond the two logs for 2^20 and 2^26 records.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "parallel_chunks.h"
#include "scan_difference.h"

// Every allocation of the program counted, so that the pass's peak shows.
namespace {
std::atomic<int64_t> HeapNow{0}, HeapPeak{0};
}  // namespace

void* operator new(size_t size) {
    void* block = std::malloc(size + 16);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const int64_t now = HeapNow += int64_t(size);
    for (int64_t peak = HeapPeak; now > peak && !HeapPeak.compare_exchange_weak(peak, now);) {
    }
    return static_cast<char*>(block) + 16;
}
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - 16;
    HeapNow -= int64_t(*static_cast<size_t*>(block));
    std::free(block);
}
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }

namespace {

const int32_t Records = int32_t(BenchRecords);
constexpr int32_t StripWidth = 1000;  // about the strip of a maximised window
constexpr int64_t PlainChunk = 1 << 15;

// The first scan's copy with a slower band (one in 64 blocks, two categories
// slower), one in 4096 blocks faster and one in 65536 removed or shifted.
const std::vector<TScanRecord>& RescanRecords() {
    static const std::vector<TScanRecord> rescan = [] {
        const TScanRecord* records = SampleRecords(1);
        std::vector<TScanRecord> copy(records, records + Records);
        for (int32_t i = Records / 2; i < Records / 2 + Records / 64; ++i) copy[size_t(i)].Time += 60000;
        for (int32_t i = 777; i < Records; i += 4096) copy[size_t(i)].Time = 500;
        for (int32_t i = 4321; i < Records; i += 65536) copy[size_t(i)].Lba += 1;
        return copy;
    }();
    return rescan;
}

// Another disk: the times of another seed, every LBA half a step off.
const std::vector<TScanRecord>& UnrelatedRecords() {
    static const std::vector<TScanRecord> other = [] {
        const TScanRecord* records = SampleRecords(2);
        std::vector<TScanRecord> copy(records, records + Records);
        for (TScanRecord& record : copy) record.Lba += 128;
        return copy;
    }();
    return other;
}

// The plain pass the goal is measured against: the sum of both logs' times on all cores.
void BM_PlainPassOverBoth(benchmark::State& state) {
    const TScanRecord *before = SampleRecords(1), *after = RescanRecords().data();
    const int threads = PassThreadCount();
    for (auto _ : state) {
        std::atomic<int64_t> total{0};
        TPassControl control;
        RunChunks(Records, PlainChunk, threads, control, [&](int64_t, int64_t begin, int64_t end) {
            total += SumTimes(before + begin, int32_t(end - begin)) + SumTimes(after + begin, int32_t(end - begin));
        });
        benchmark::DoNotOptimize(total.load());
    }
}

void RunDifference(benchmark::State& state, const TScanRecord* after) {
    const TScanPair pair = {SampleRecords(1), Records, after, Records};
    const TDifferencePlan plan = {StripWidth, PassThreadCount()};
    for (auto _ : state) {
        TPassControl control;
        TDifference difference;
        ComputeDifference(pair, plan, control, difference);
        benchmark::DoNotOptimize(difference.Counts);
    }
}

void BM_DifferenceRescan(benchmark::State& state) { RunDifference(state, RescanRecords().data()); }
void BM_DifferenceUnrelated(benchmark::State& state) { RunDifference(state, UnrelatedRecords().data()); }

#define DIFFERENCE_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
DIFFERENCE_BENCH(BM_PlainPassOverBoth);
DIFFERENCE_BENCH(BM_DifferenceRescan);
DIFFERENCE_BENCH(BM_DifferenceUnrelated);

// The process's private resident bytes now (RssAnon): heap, thread stacks
// and the allocator's arenas alike, as far as their pages were touched.
int64_t PrivateBytesNow() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "RssAnon: %lld kB", &kib) == 1) break;
    std::fclose(status);
    return int64_t(kib) * 1024;
}

struct TPassMemory {
    int64_t HeapBytes, PrivateBytes;
};

// The peaks of the heap and of the private bytes beyond what was there
// before, during one pass over the first records of the rescan (the
// private bytes sampled every 0.2 ms).
TPassMemory PassMemory(int32_t records) {
    const TScanPair pair = {SampleRecords(1), records, RescanRecords().data(), records};
    const int64_t heapBefore = HeapNow, privateBefore = PrivateBytesNow();
    HeapPeak = heapBefore;
    std::atomic<bool> done{false};
    std::atomic<int64_t> privatePeak{privateBefore};
    std::thread sampler([&] {
        while (!done) {
            privatePeak = std::max<int64_t>(privatePeak, PrivateBytesNow());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    TPassControl control;
    TDifference difference;
    ComputeDifference(pair, {StripWidth, PassThreadCount()}, control, difference);
    done = true;
    sampler.join();
    return {HeapPeak - heapBefore, std::max<int64_t>(privatePeak, PrivateBytesNow()) - privateBefore};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("the difference of two logs of %d records, %d threads, best of the runs:\n", Records,
                PassThreadCount());
    const double plain = reporter.best["BM_PlainPassOverBoth"];
    if (plain > 0) {
        for (const char* name : {"BM_DifferenceRescan", "BM_DifferenceUnrelated"})
            if (reporter.best.count(name))
                std::printf("  %-24s %.3f of the plain pass over both (%.1f ms against %.1f; goal <= 1.5)\n", name + 3,
                            reporter.best[name] / plain, reporter.best[name], plain);
    }
    for (int32_t records : {1 << 20, Records}) {
        const TPassMemory memory = PassMemory(records);
        std::printf(
            "  beyond the logs, %d records: heap %lld bytes, private bytes %lld (the pass's threads included)\n",
            records, static_cast<long long>(memory.HeapBytes), static_cast<long long>(memory.PrivateBytes));
    }
    return 0;
}
