/*
 * Splits work over threads in layers. RunShares starts threads or reuses parked ones, gives each a
 * share number, waits for all and rethrows the first exception. The passes reach it through
 * RunOnThreads, which also sets the cancel flag when a share throws. RunChunks and
 * RunChunksInShares are thin forms of RunChunksOfInputs, where threads claim chunks from one
 * atomic counter per input; RunChunksThenPieces keeps its counters under one mutex, since a piece
 * waits for a finished prefix of chunks. The flag is looked at between units of work, so
 * cancelling does not interrupt one under way.
 */
#include "parallel_chunks.h"

#include <algorithm>
#include <condition_variable>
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
        // An empty text leaves end at text, "8x" leaves end at the x, and a number too large for
        // long comes back as its limit, beyond 1024; all of these fall through to the processor
        // count.
        if (end != text && *end == '\0' && value >= 1 && value <= 1024) return int(value);
    }
    // The standard lets this be 0 when the number is unknown.
    const unsigned processors = std::thread::hardware_concurrency();
    return processors ? int(processors) : 1;
}

namespace {

// Shares not yet done, for the thread that waits for all of them.
class TShareLatch {
public:
    explicit TShareLatch(int count) : left_(count) {}
    // Under the lock: the waiter cannot go (and take the latch with it) before the wake is done.
    void CountDown() {
        std::lock_guard<std::mutex> guard(lock_);
        if (--left_ == 0) done_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock_);
        // The condition is tested before sleeping, so a last CountDown that came earlier is not
        // missed.
        done_.wait(guard, [&] { return left_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable done_;
    int left_;
};

// A kept thread: it waits for a task, runs it, parks again and only then
// counts the task done, so that the next call finds it parked.
struct TKeptThread {
    std::mutex Lock;
    std::condition_variable Woken;
    std::function<void()> Task;  // empty while it waits
    TShareLatch* Latch = nullptr;
};

class TKeptThreads {
public:
    // task on a parked thread, or on a new one kept after it.
    void Run(std::function<void()> task, TShareLatch& latch) {
        TKeptThread* thread = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!parked_.empty()) {
                thread = parked_.back();
                parked_.pop_back();
            }
        }
        if (!thread) {
            // Never freed: it serves until the process ends.
            thread = new TKeptThread;
            // Filled in before the thread starts, so no lock is needed here and Serve's first wait
            // passes at once.
            thread->Task = std::move(task);
            thread->Latch = &latch;
            std::thread([this, thread] { Serve(*thread); }).detach();
            return;
        }
        {
            // Task and Latch change together under the lock that Serve reads them with, so a task
            // is never paired with the previous call's latch.
            std::lock_guard<std::mutex> guard(thread->Lock);
            thread->Task = std::move(task);
            thread->Latch = &latch;
        }
        thread->Woken.notify_one();
    }

private:
    [[noreturn]] void Serve(TKeptThread& thread) {
        for (;;) {
            std::function<void()> task;
            TShareLatch* latch;
            {
                std::unique_lock<std::mutex> guard(thread.Lock);
                thread.Woken.wait(guard, [&] { return bool(thread.Task); });
                task = std::move(thread.Task);
                // A moved-from std::function may still hold something; without this the wait above
                // could pass again and run a stale task.
                thread.Task = nullptr;
                latch = thread.Latch;
            }
            task();
            {
                std::lock_guard<std::mutex> guard(lock_);
                parked_.push_back(&thread);
            }
            // The last use of the latch: once it reaches zero, the waiting RunShares may return
            // and destroy it.
            latch->CountDown();
        }
    }

    std::mutex lock_;
    std::vector<TKeptThread*> parked_;
};

// Set once, never freed: the parked threads wait in it until the exit.
std::atomic<TKeptThreads*> KeptThreads{nullptr};

// The threads of a pass: work(share) as RunShares does; the first exception
// cancels the pass.
void RunOnThreads(int threads, TPassControl& control, const std::function<void(int share)>& work) {
    RunShares(threads, [&](int share) {
        try {
            work(share);
        } catch (...) {
            // Set before the exception goes on to RunShares, so the other shares stop at their
            // next look at the flag instead of finishing the pass.
            control.Cancelled = true;
            throw;
        }
    });
}

}  // namespace

void KeepPassThreadsToTheExit() {
    if (!KeptThreads.load()) KeptThreads = new TKeptThreads;
}

void RunShares(int threads, const std::function<void(int share)>& work) {
    std::exception_ptr failure;
    std::mutex failureLock;
    auto fail = [&] {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
    };
    // Nothing may escape from a share: an exception leaving a std::thread ends the process, and
    // one leaving share 0 would skip the wait for the others, which still use this frame.
    auto share = [&](int index) {
        try {
            work(index);
        } catch (...) {
            fail();
        }
    };
    if (TKeptThreads* kept = KeptThreads.load(); kept && threads > 1) {
        // Share 0 runs on the caller and is not counted.
        TShareLatch latch(threads - 1);
        for (int index = 1; index < threads; ++index) {
            try {
                kept->Run([&share, index] { share(index); }, latch);
            } catch (...) {  // no thread for it: the share is not run, and the call fails
                fail();
                // Stands in for the share that will not run; otherwise Wait would never return.
                latch.CountDown();
            }
        }
        share(0);
        latch.Wait();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(size_t(threads > 1 ? threads - 1 : 0));
        for (int index = 1; index < threads; ++index) pool.emplace_back(share, index);
        share(0);
        for (std::thread& thread : pool) thread.join();
    }
    if (failure) std::rethrow_exception(failure);
}

void RunChunksOfInputs(const std::vector<int64_t>& counts, int64_t chunkSize, int threads, TPassControl& control,
                       const std::function<void(int share, size_t input, int64_t chunk, int64_t begin, int64_t end)>& work,
                       const std::function<void(int share)>& finish) {
    const size_t inputs = counts.size();
    std::vector<int64_t> chunks(inputs);
    int64_t allChunks = 0;
    for (size_t input = 0; input < inputs; ++input) allChunks += chunks[input] = ChunkCountOf(counts[input], chunkSize);
    std::unique_ptr<std::atomic<int64_t>[]> next(new std::atomic<int64_t>[inputs]);
    // Before C++20 a default-constructed atomic holds no defined value.
    for (size_t input = 0; input < inputs; ++input) next[input] = 0;
    // The input with the most chunks not yet taken, or inputs when none has any.
    auto busiest = [&] {
        size_t best = inputs;
        int64_t most = 0;
        for (size_t input = 0; input < inputs; ++input) {
            // Threads that find an input empty still raise its counter, so left can be negative;
            // starting most at 0 keeps such inputs from being chosen.
            const int64_t left = chunks[input] - next[input].load(std::memory_order_relaxed);
            if (left > most) {
                most = left;
                best = input;
            }
        }
        return best;
    };
    // No more threads than chunks, but at least one, so that an empty pass still goes through the
    // caller.
    const int used = int(std::max<int64_t>(1, std::min<int64_t>(threads, allChunks)));
    RunOnThreads(used, control, [&](int share) {
        bool took = false;
        // Spreads the starting inputs: with 8 threads and 3 inputs, shares 0 to 2 start at input
        // 0, 3 to 5 at input 1, and 6 and 7 at input 2.
        size_t input = inputs > 0 ? size_t(int64_t(share) * int64_t(inputs) / used) : 0;
        while (input < inputs && !control.Cancelled.load(std::memory_order_relaxed)) {
            const int64_t chunk = next[input].fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks[input]) {
                // Only a snapshot: another thread may take that input's last chunk first, and then
                // the loop asks again. The result inputs ends the loop.
                input = busiest();
                continue;
            }
            took = true;
            const int64_t begin = chunk * chunkSize;
            // The last chunk is cut short: 10 records in chunks of 4 give [0, 4), [4, 8) and [8,
            // 10).
            work(share, input, chunk, begin, std::min(begin + chunkSize, counts[input]));
            // Counted after the work and with release, so whoever reads the count with acquire
            // sees what those chunks wrote.
            control.ChunksDone.fetch_add(1, std::memory_order_release);
        }
        // Also runs after a cancel, so a share's partial state is still handed over; a share whose
        // work threw does not get here.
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

namespace {

// What the threads of RunChunksThenPieces share: the next of each kind, and
// how many chunks from the first are done.
class TChunksThenPieces {
public:
    // needed and control are kept by reference and must outlive the object. needed may not exceed
    // chunks, or its piece would be waited for without end.
    TChunksThenPieces(int64_t chunks, int64_t pieces, const std::function<int64_t(int64_t)>& needed,
                      TPassControl& control)
        : chunks_(chunks), pieces_(pieces), needed_(needed), control_(control), done_(size_t(chunks), false) {}

    void Run(int share, const std::function<void(int, int64_t)>& chunkWork,
             const std::function<void(int, int64_t)>& pieceWork) {
        std::unique_lock<std::mutex> guard(lock_);
        while (!control_.Cancelled.load(std::memory_order_relaxed)) {
            // Looking at the next piece alone is enough: needed does not fall, so when this one is
            // not ready, no later one is.
            if (nextPiece_ < pieces_ && needed_(nextPiece_) <= donePrefix_) {
                const int64_t piece = nextPiece_++;
                Unlocked(guard, [&] { pieceWork(share, piece); });
            } else if (nextChunk_ < chunks_) {
                const int64_t chunk = nextChunk_++;
                Unlocked(guard, [&] { chunkWork(share, chunk); });
                ChunkDone(chunk);
            } else if (nextPiece_ < pieces_) {
                // All chunks are taken but some still run. The thread that completes the prefix
                // wakes this one, which then looks at the cancel flag and the pieces again.
                ready_.wait(guard);
            } else {
                return;
            }
        }
    }

private:
    // work without the lock; its exception cancels the pass and wakes whoever waits for a piece.
    template <class TWork>
    void Unlocked(std::unique_lock<std::mutex>& guard, TWork&& work) {
        guard.unlock();
        try {
            work();
        } catch (...) {
            control_.Cancelled = true;
            // Locked before the wake: a waiter holds the lock from its look at Cancelled until it
            // sleeps, so it either sees the flag or gets the notification.
            guard.lock();
            ready_.notify_all();
            throw;
        }
        control_.ChunksDone.fetch_add(1, std::memory_order_release);
        guard.lock();
    }

    void ChunkDone(int64_t chunk) {
        // Needs the lock, which Unlocked has taken again: neighbouring vector<bool> elements share
        // storage.
        done_[size_t(chunk)] = true;
        const int64_t before = donePrefix_;
        while (donePrefix_ < chunks_ && done_[size_t(donePrefix_)]) ++donePrefix_;
        // Chunks may end out of order: with 0 and 2 done the prefix is 1, and when 1 ends it jumps
        // to 3, which can make several pieces ready, hence notify_all.
        if (donePrefix_ > before) ready_.notify_all();
    }

    const int64_t chunks_, pieces_;
    const std::function<int64_t(int64_t)>& needed_;
    TPassControl& control_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::vector<bool> done_;
    int64_t nextChunk_ = 0, nextPiece_ = 0, donePrefix_ = 0;
};

}  // namespace

void RunChunksThenPieces(int64_t chunks, int64_t pieces, const std::function<int64_t(int64_t piece)>& needed,
                         int threads, TPassControl& control, const std::function<void(int share, int64_t chunk)>& chunkWork,
                         const std::function<void(int share, int64_t piece)>& pieceWork,
                         const std::function<void(int share)>& finish) {
    TChunksThenPieces shared(chunks, pieces, needed, control);
    const int used = int(std::max<int64_t>(1, std::min<int64_t>(threads, chunks + pieces)));
    RunOnThreads(used, control, [&](int share) {
        shared.Run(share, chunkWork, pieceWork);
        // Unlike in RunChunksOfInputs, a share that took nothing calls finish too.
        if (finish) finish(share);
    });
}
