#pragma once
// Scratch state for the threads of one RunChunks pass: each chunk borrows a
// free slot for its run and gives it back, so a slot is used by one thread
// at a time and no more slots than threads are ever needed. The slots are
// merged by the caller once RunChunks has returned.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "parallel_chunks.h"

template <class T>
class TPassSlots {
public:
    TPassSlots(int threads, const T& initial) : slots_(size_t(threads < 1 ? 1 : threads), initial),
                                                busy_(new std::atomic<bool>[slots_.size()]) {
        for (size_t i = 0; i < slots_.size(); ++i) busy_[i] = false;
    }

    // work(slot) with a slot no other thread holds meanwhile.
    template <class TWork>
    void With(TWork&& work) {
        for (size_t i = 0;; i = (i + 1) % slots_.size()) {
            if (busy_[i].load(std::memory_order_relaxed) || busy_[i].exchange(true, std::memory_order_acquire))
                continue;
            struct TRelease {
                std::atomic<bool>& Busy;
                ~TRelease() { Busy.store(false, std::memory_order_release); }
            } release{busy_[i]};
            work(slots_[i]);
            return;
        }
    }

    std::vector<T>& All() { return slots_; }

private:
    std::vector<T> slots_;
    std::unique_ptr<std::atomic<bool>[]> busy_;
};

// work(item, itemThreads) for each of items independent inputs (several logs
// of one command), as many at once as there are threads, each item's own
// pass on its share of them. An exception of work is rethrown here.
inline void RunSideBySide(int64_t items, int threads,
                          const std::function<void(int64_t item, int itemThreads)>& work) {
    if (items <= 0) return;
    const int share = int((threads + items - 1) / items);
    TPassControl control;
    RunChunks(items, 1, threads, control, [&](int64_t item, int64_t, int64_t) { work(item, share); });
}
