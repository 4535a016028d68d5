/*
 * Splits a range into chunks that several threads draw from one shared counter, so a fast thread
 * simply takes more of them. The calling thread works as share 0 beside the helpers and returns
 * only after joining them. The first exception is kept, cancels the rest and is rethrown to the
 * caller; cancelling through control alone returns normally.
 */
#include "parallel_chunks.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int PassThreadCount() {
    if (const char* text = std::getenv("ZELK_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // Text after the number, or a value outside 1..1024, falls back to the processor count.
        if (end != text && *end == '\0' && value >= 1 && value <= 1024) return int(value);
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors ? int(processors) : 1;
}

void RunChunksInShares(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish) {
    const int64_t chunks = ChunkCountOf(count, chunkSize);
    std::atomic<int64_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&](int share) {
        try {
            bool took = false;
            // Cancellation is tested before a number is drawn, so a chunk already begun still
            // completes.
            for (int64_t chunk; !control.Cancelled.load(std::memory_order_relaxed) &&
                                (chunk = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
                took = true;
                const int64_t begin = chunk * chunkSize;
                work(share, chunk, begin, begin + chunkSize < count ? begin + chunkSize : count);
                // Counted after the work, with release order, so an acquiring reader of the count
                // also sees the chunk's results.
                control.ChunksDone.fetch_add(1, std::memory_order_release);
            }
            // Runs on the share's own thread, also after a cancel, but not for a share that drew
            // no chunk or threw.
            if (took && finish) finish(share);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
            control.Cancelled = true;
        }
    };
    // 8 threads for 3 chunks give 2 helpers, as the caller takes a share itself.
    const int64_t helpers = threads > 1 && chunks > 1 ? (threads < chunks ? threads : chunks) - 1 : 0;
    std::vector<std::thread> pool;
    pool.reserve(size_t(helpers));
    for (int64_t i = 0; i < helpers; ++i) pool.emplace_back(worker, int(i + 1));
    worker(0);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

void RunChunks(int64_t count, int64_t chunkSize, int threads, TPassControl& control,
               const std::function<void(int64_t chunk, int64_t begin, int64_t end)>& work) {
    RunChunksInShares(
        count, chunkSize, threads, control, [&](int, int64_t chunk, int64_t begin, int64_t end) { work(chunk, begin, end); },
        nullptr);
}
