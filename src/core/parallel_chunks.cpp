#include "parallel_chunks.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

int PassThreadCount() {
    if (const char* text = std::getenv("ZELK_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1 && value <= 1024) return int(value);
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors ? int(processors) : 1;
}

namespace {

// The threads of a pass: work(share) on threads - 1 new ones and the caller;
// the first exception cancels the pass and is rethrown once all have stopped.
void RunOnThreads(int threads, TPassControl& control, const std::function<void(int share)>& work) {
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&](int share) {
        try {
            work(share);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            control.Cancelled = true;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads > 1 ? threads - 1 : 0));
    for (int share = 1; share < threads; ++share) pool.emplace_back(worker, share);
    worker(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void RunChunksOfInputs(const std::vector<int64_t>& counts, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, size_t input, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish) {
    const size_t inputs = counts.size();
    std::vector<int64_t> chunks(inputs);
    int64_t allChunks = 0;
    for (size_t input = 0; input < inputs; ++input) allChunks += chunks[input] = ChunkCountOf(counts[input], chunkSize);
    std::unique_ptr<std::atomic<int64_t>[]> next(new std::atomic<int64_t>[inputs]);
    for (size_t input = 0; input < inputs; ++input) next[input] = 0;
    // The input with the most chunks not yet taken, or inputs when none has any.
    auto busiest = [&] {
        size_t best = inputs;
        int64_t most = 0;
        for (size_t input = 0; input < inputs; ++input) {
            const int64_t left = chunks[input] - next[input].load(std::memory_order_relaxed);
            if (left > most) {
                most = left;
                best = input;
            }
        }
        return best;
    };
    const int used = int(std::max<int64_t>(1, std::min<int64_t>(threads, allChunks)));
    RunOnThreads(used, control, [&](int share) {
        bool took = false;
        size_t input = inputs > 0 ? size_t(int64_t(share) * int64_t(inputs) / used) : 0;
        while (input < inputs && !control.Cancelled.load(std::memory_order_relaxed)) {
            const int64_t chunk = next[input].fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks[input]) {
                input = busiest();
                continue;
            }
            took = true;
            const int64_t begin = chunk * chunkSize;
            work(share, input, chunk, begin, std::min(begin + chunkSize, counts[input]));
            control.ChunksDone.fetch_add(1, std::memory_order_release);
        }
        if (took && finish) finish(share);
    });
}

void RunChunksInShares(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish) {
    RunChunksOfInputs(
        {count}, chunkSize, threads, control,
        [&](int share, size_t, int64_t chunk, int64_t begin, int64_t end) { work(share, chunk, begin, end); }, finish);
}

void RunChunks(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
               const std::function<void(int64_t chunk, int64_t begin, int64_t end)>& work) {
    RunChunksInShares(
        count, chunkSize, threads, control, [&](int, int64_t chunk, int64_t begin, int64_t end) { work(chunk, begin, end); },
        nullptr);
}
