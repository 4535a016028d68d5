// The worker unit that every background job runs under: one done notice with
// the job's generation, stale after a stop or a new start, the work's
// exception raised on the owner's thread, and progress that the owner reads
// while the job runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "background_worker.h"

namespace {

// The done notices as the window's queue would hold them.
class TNotices {
public:
    TBackgroundWorker::TDoneNotice Notice() {
        return [this](uintptr_t generation) {
            std::lock_guard<std::mutex> guard(lock_);
            generations_.push_back(generation);
            arrived_.notify_all();
        };
    }
    // Waits until count notices have come (at most 10 s), and gives them.
    std::vector<uintptr_t> Wait(size_t count) {
        std::unique_lock<std::mutex> guard(lock_);
        arrived_.wait_for(guard, std::chrono::seconds(10), [&] { return generations_.size() >= count; });
        return generations_;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<uintptr_t> generations_;
};

TEST(BackgroundWorkerTest, AJobGivesItsGenerationOnceAndFinishJoinsIt) {
    TNotices notices;
    TBackgroundWorker worker;
    std::thread::id thread;
    std::atomic<bool> go{false};
    const uintptr_t generation = worker.Start(
        [&](TWorkerControl& control) {
            thread = std::this_thread::get_id();
            control.ChunksDone = 1;
            while (!go) std::this_thread::yield();
            control.ChunksDone = 4;
        },
        notices.Notice(), 4);
    EXPECT_TRUE(worker.Running());
    while (worker.Percent() != 25) std::this_thread::yield();  // read while the job runs
    go = true;
    EXPECT_EQ(notices.Wait(1), std::vector<uintptr_t>{generation});
    EXPECT_TRUE(worker.Finish(generation));
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(worker.Percent(), 100);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_FALSE(worker.Finish(generation)) << "a second finish of the same job";
}

TEST(BackgroundWorkerTest, StopCancelsAndJoinsAndMakesTheJobsNoticeStale) {
    TNotices notices;
    TBackgroundWorker worker;
    std::atomic<int> ended{0};
    const auto untilCancelled = [&](TWorkerControl& control) {
        while (!control.Cancelled) std::this_thread::yield();
        ++ended;
    };
    const uintptr_t first = worker.Start(untilCancelled, notices.Notice());
    worker.Stop();
    EXPECT_EQ(ended, 1) << "stop returned before the job ended";
    EXPECT_FALSE(worker.Running());
    // A new start stops the running job too; only the last one's notice counts.
    const uintptr_t second = worker.Start(untilCancelled, notices.Notice());
    const uintptr_t third = worker.Start([](TWorkerControl&) {}, notices.Notice());
    EXPECT_EQ(ended, 2);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    const std::vector<uintptr_t> given = notices.Wait(3);
    ASSERT_EQ(given.size(), 3u);
    for (uintptr_t generation : given)
        EXPECT_EQ(worker.Finish(generation), generation == third) << "generation " << generation;
}

TEST(BackgroundWorkerTest, FinishRaisesWhatTheWorkRaisedOnTheOwnersThread) {
    TNotices notices;
    TBackgroundWorker worker;
    const uintptr_t generation =
        worker.Start([](TWorkerControl&) { throw std::runtime_error("сбой чтения"); }, notices.Notice());
    ASSERT_EQ(notices.Wait(1), std::vector<uintptr_t>{generation});
    EXPECT_THROW(worker.Finish(generation), std::runtime_error);
    EXPECT_FALSE(worker.Running());
    // The failure went with its job: the next one finishes clean.
    const uintptr_t next = worker.Start([](TWorkerControl&) {}, notices.Notice());
    ASSERT_EQ(notices.Wait(2).back(), next);
    EXPECT_TRUE(worker.Finish(next));
}

}  // namespace
