// The worker unit that every background job runs under: one done message
// with the job's generation, stale after a stop, the work's exception raised
// on the caller's thread, and progress that the caller reads meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "background_worker.h"
#include "resource_ids.h"

namespace {

class BackgroundWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        worker_.Stop();
        DestroyWindow(window_);
    }

    // The generations of the done messages that arrive within timeoutMs.
    std::vector<WPARAM> DoneMessages(DWORD timeoutMs = 2000) {
        std::vector<WPARAM> generations;
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        while (GetTickCount64() < end) {
            MSG message;
            while (PeekMessageA(&message, window_, WM_DIFFERENCE_DONE, WM_DIFFERENCE_DONE, PM_REMOVE))
                generations.push_back(message.wParam);
            Sleep(10);
        }
        return generations;
    }

    HWND window_ = nullptr;
    TBackgroundWorker worker_;
};

TEST_F(BackgroundWorkerTest, AJobPostsItsGenerationOnceAndFinishJoinsIt) {
    std::thread::id worker;
    std::atomic<bool> go{false};
    const WPARAM generation = worker_.Start(
        window_, WM_DIFFERENCE_DONE,
        [&](TWorkerControl& control) {
            worker = std::this_thread::get_id();
            control.ChunksDone = 1;
            while (!go) Sleep(1);
            control.ChunksDone = 4;
        },
        4);
    EXPECT_TRUE(worker_.Running());
    while (worker_.Percent() != 25) Sleep(1);  // progress is read while the job runs
    go = true;
    EXPECT_EQ(DoneMessages(500), std::vector<WPARAM>{generation});
    EXPECT_TRUE(worker_.Finish(generation));
    EXPECT_FALSE(worker_.Running());
    EXPECT_EQ(worker_.Percent(), 100);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_FALSE(worker_.Finish(generation)) << "a second finish of the same job";
}

TEST_F(BackgroundWorkerTest, StopCancelsAndJoinsAndMakesWhatTheJobPostedStale) {
    std::atomic<bool> ended{false};
    const auto untilCancelled = [&](TWorkerControl& control) {
        while (!control.Cancelled) Sleep(1);
        ended = true;
    };
    const WPARAM first = worker_.Start(window_, WM_DIFFERENCE_DONE, untilCancelled);
    worker_.Stop();
    EXPECT_TRUE(ended) << "stop returned before the job ended";
    EXPECT_FALSE(worker_.Running());
    // A new start stops the running job too; only the last one's message counts.
    const WPARAM second = worker_.Start(window_, WM_DIFFERENCE_DONE, untilCancelled);
    const WPARAM third = worker_.Start(window_, WM_DIFFERENCE_DONE, [](TWorkerControl&) {});
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    const std::vector<WPARAM> posted = DoneMessages(500);
    EXPECT_EQ(posted.size(), 3u);
    for (WPARAM generation : posted)
        EXPECT_EQ(worker_.Finish(generation), generation == third) << "generation " << generation;
}

TEST_F(BackgroundWorkerTest, FinishRaisesWhatTheWorkRaisedOnTheCallersThread) {
    const WPARAM generation =
        worker_.Start(window_, WM_DIFFERENCE_DONE, [](TWorkerControl&) { throw std::runtime_error("сбой чтения"); });
    ASSERT_EQ(DoneMessages(500), std::vector<WPARAM>{generation});
    EXPECT_THROW(worker_.Finish(generation), std::runtime_error);
    EXPECT_FALSE(worker_.Running());
    // The failure went with its job: the next one finishes clean.
    const WPARAM next = worker_.Start(window_, WM_DIFFERENCE_DONE, [](TWorkerControl&) {});
    ASSERT_EQ(DoneMessages(500), std::vector<WPARAM>{next});
    EXPECT_TRUE(worker_.Finish(next));
}

}  // namespace
