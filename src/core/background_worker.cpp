/*
 * Runs one job at a time on its own thread and matches its end to the owner by generation number,
 * so that a notice from a stopped job is ignored.
 */
#include "background_worker.h"

#include <algorithm>
#include <utility>

uintptr_t TBackgroundWorker::Start(TWork work, TDoneNotice done, int64_t total) {
    // A joinable std::thread must not be assigned over: that would call std::terminate.
    Stop();
    control_.Cancelled = false;
    control_.ChunksDone = 0;
    control_.Total = total;
    failure_ = nullptr;
    const uintptr_t generation = ++generation_;
    thread_ = std::thread([this, generation, work = std::move(work), done = std::move(done)] {
        try {
            work(control_);
        } catch (...) {
            // An exception leaving the thread function would end the process.
            failure_ = std::current_exception();
        }
        done(generation);
    });
    return generation;
}

void TBackgroundWorker::Stop() {
    if (!thread_.joinable()) return;
    control_.Cancelled = true;
    thread_.join();
    failure_ = nullptr;
    ++generation_;  // its notice, still on its way, is dropped
}

bool TBackgroundWorker::Finish(uintptr_t generation) {
    // If job 5 was stopped, generation_ is already 6 or more and Finish(5) returns false.
    if (generation != generation_ || !thread_.joinable()) return false;
    thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return true;
}

int TBackgroundWorker::Percent() const {
    const int64_t total = control_.Total.load(std::memory_order_acquire);
    if (total <= 0) return 0;
    const int64_t done = control_.ChunksDone.load(std::memory_order_acquire);
    return int(std::min(done, total) * 100 / total);
}
