#include "parallel_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct TChunkCase {
    int64_t Count;
    int64_t ChunkSize;
    int Threads;
};

class RunChunksTest : public testing::TestWithParam<TChunkCase> {};

TEST_P(RunChunksTest, EveryIndexOnceInChunksOfTheSize) {
    const TChunkCase c = GetParam();
    std::vector<int> visits(size_t(c.Count), 0);
    std::vector<int64_t> chunkBegins(size_t(ChunkCountOf(c.Count, c.ChunkSize)), -1);
    TPassControl control;
    RunChunks(c.Count, c.ChunkSize, c.Threads, control, [&](int64_t chunk, int64_t begin, int64_t end) {
        chunkBegins[size_t(chunk)] = begin;
        EXPECT_LE(end - begin, c.ChunkSize);
        for (int64_t i = begin; i < end; ++i) ++visits[size_t(i)];  // chunks never overlap: no race
    });
    for (int64_t i = 0; i < c.Count; ++i) ASSERT_EQ(visits[size_t(i)], 1) << i;
    for (size_t k = 0; k < chunkBegins.size(); ++k) EXPECT_EQ(chunkBegins[k], int64_t(k) * c.ChunkSize);
    EXPECT_EQ(control.ChunksDone.load(), int64_t(chunkBegins.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, RunChunksTest,
                         testing::Values(TChunkCase{0, 4, 3}, TChunkCase{1, 4, 1}, TChunkCase{1, 4, 7},
                                         TChunkCase{4, 4, 2}, TChunkCase{5, 4, 2}, TChunkCase{1000, 7, 3},
                                         TChunkCase{(1 << 20) + 3, 4096, 7}));

// Each share is one thread's: its chunks never run at once, and its finish
// comes once, after the last of them; a share that took none is not finished.
TEST_P(RunChunksTest, SharesKeepTheirOwnStateAndAreFinishedAfterTheirLastChunk) {
    const TChunkCase c = GetParam();
    struct TShare {
        int64_t Records = 0;
        int Finished = 0;
        bool Busy = false, Overlapped = false, LateChunk = false;
    };
    std::vector<TShare> shares(size_t(c.Threads));
    TPassControl control;
    RunChunksInShares(
        c.Count, c.ChunkSize, c.Threads, control,
        [&](int share, int64_t, int64_t begin, int64_t end) {
            ASSERT_GE(share, 0);
            ASSERT_LT(share, c.Threads);
            TShare& own = shares[size_t(share)];
            own.Overlapped |= own.Busy;
            own.LateChunk |= own.Finished > 0;
            own.Busy = true;
            own.Records += end - begin;
            own.Busy = false;
        },
        [&](int share) { ++shares[size_t(share)].Finished; });
    int64_t records = 0;
    for (const TShare& share : shares) {
        EXPECT_FALSE(share.Overlapped);
        EXPECT_FALSE(share.LateChunk);
        EXPECT_EQ(share.Finished, share.Records > 0 ? 1 : 0);
        records += share.Records;
    }
    EXPECT_EQ(records, c.Count);
}

// Several inputs on one set of threads: every chunk of each once, each
// share's chunks one at a time, and a share finished once after its last.
TEST(RunChunksOfInputs, EveryChunkOfEveryInputOnceAndEachShareFinishedAfterItsLast) {
    const struct {
        std::vector<int64_t> Counts;
        int Threads;
    } cases[] = {{{}, 3}, {{0, 0}, 2}, {{10, 0, 7}, 1}, {{100, 3, 250, 1, 64}, 2}, {{1000, 5}, 7},
                 {std::vector<int64_t>(10, 300), 15}, {{40, 40, 40}, 2}};
    for (const auto& c : cases) {
        std::vector<std::vector<int>> visits;
        for (int64_t count : c.Counts) visits.emplace_back(size_t(count), 0);
        std::vector<std::atomic<int>> busy(size_t(c.Threads)), finished(size_t(c.Threads));
        std::atomic<bool> overlapped{false}, late{false};
        TPassControl control;
        RunChunksOfInputs(
            c.Counts, 4, c.Threads, control,
            [&](int share, size_t input, int64_t, int64_t begin, int64_t end) {
                overlapped = overlapped || busy[size_t(share)].exchange(1) != 0;
                late = late || finished[size_t(share)] != 0;
                for (int64_t i = begin; i < end; ++i) ++visits[input][size_t(i)];
                busy[size_t(share)] = 0;
            },
            [&](int share) { ++finished[size_t(share)]; });
        EXPECT_FALSE(overlapped);
        EXPECT_FALSE(late);
        for (size_t input = 0; input < visits.size(); ++input)
            for (size_t i = 0; i < visits[input].size(); ++i) ASSERT_EQ(visits[input][i], 1) << input << " " << i;
        for (const std::atomic<int>& count : finished) EXPECT_LE(count.load(), 1);
    }
}

TEST(RunChunks, CancelledPassStopsTakingChunks) {
    TPassControl control;
    control.Cancelled = true;
    int calls = 0;
    RunChunks(100, 1, 4, control, [&](int64_t, int64_t, int64_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(RunChunks, FailureOfOneChunkIsRethrownAfterAllThreadsStop) {
    TPassControl control;
    EXPECT_THROW(RunChunks(1000, 1, 4, control,
                           [](int64_t chunk, int64_t, int64_t) {
                               if (chunk == 10) throw std::runtime_error("read failed");
                           }),
                 std::runtime_error);
    EXPECT_TRUE(control.Cancelled.load());
}

// Once kept, the threads of one pass serve the next ones: a pass of four
// shares after others runs on at most the same three threads beside the
// caller (fewer when a thread is parked again before the caller has handed
// out the last share, which a busy machine shows), every share once, also
// after a share failed and within a share of another pass (which then
// starts threads of its own rather than wait).
TEST(RunShares, KeptThreadsServeTheNextPassesEveryShareOnce) {
    KeepPassThreadsToTheExit();
    std::mutex lock;
    std::set<std::thread::id> seen;
    for (int pass = 0; pass < 20; ++pass) {
        std::vector<std::atomic<int>> runs(4);
        RunShares(4, [&](int share) {
            ++runs[size_t(share)];
            std::lock_guard<std::mutex> guard(lock);
            seen.insert(std::this_thread::get_id());
        });
        for (const std::atomic<int>& count : runs) ASSERT_EQ(count.load(), 1) << "pass " << pass;
    }
    EXPECT_LE(seen.size(), 4u);

    std::atomic<int> ran{0};
    EXPECT_THROW(RunShares(4,
                           [&](int share) {
                               ++ran;
                               if (share == 2) throw std::runtime_error("read failed");
                           }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 4);

    std::atomic<int> inner{0};
    RunShares(4, [&](int) { RunShares(3, [&](int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);

    TPassControl control;
    std::vector<std::atomic<int>> visits(1000);
    RunChunks(1000, 7, 4, control, [&](int64_t, int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) ++visits[size_t(i)];
    });
    for (const std::atomic<int>& count : visits) ASSERT_EQ(count.load(), 1);
}

TEST(RunChunksThenPieces, EachPieceOnceAfterTheChunksItNeedsAndFailuresStopEveryThread) {
    struct TCase {
        int64_t Chunks, Pieces, ChunksPerPiece;
        int Threads;
    };
    // Pieces that need no chunk, a few, every one, and more threads than work.
    const TCase cases[] = {{0, 3, 1, 4}, {1, 0, 1, 4}, {200, 19, 11, 8}, {50, 7, 50, 3}, {5, 5, 1, 1}, {3, 2, 2, 16}};
    for (const TCase& c : cases) {
        std::vector<std::atomic<int>> chunkRuns(size_t(c.Chunks)), pieceRuns(size_t(c.Pieces));
        std::atomic<int> early{0};
        const auto needed = [&](int64_t piece) { return std::min(c.Chunks, (piece + 1) * c.ChunksPerPiece); };
        TPassControl control;
        RunChunksThenPieces(
            c.Chunks, c.Pieces, needed, c.Threads, control, [&](int, int64_t chunk) { ++chunkRuns[size_t(chunk)]; },
            [&](int, int64_t piece) {
                for (int64_t k = 0; k < needed(piece); ++k) early += chunkRuns[size_t(k)].load() != 1;
                ++pieceRuns[size_t(piece)];
            });
        for (const std::atomic<int>& runs : chunkRuns) EXPECT_EQ(runs.load(), 1) << c.Chunks;
        for (const std::atomic<int>& runs : pieceRuns) EXPECT_EQ(runs.load(), 1) << c.Pieces;
        EXPECT_EQ(early.load(), 0) << c.Chunks;
        EXPECT_EQ(control.ChunksDone.load(), c.Chunks + c.Pieces);
    }
    // A failed chunk leaves the threads that wait for its pieces no piece to wait for.
    for (const bool inPiece : {false, true}) {
        TPassControl control;
        EXPECT_THROW(RunChunksThenPieces(
                         100, 10, [](int64_t piece) { return (piece + 1) * 10; }, 6, control,
                         [&](int, int64_t chunk) {
                             if (!inPiece && chunk == 42) throw std::runtime_error("read failed");
                         },
                         [&](int, int64_t piece) {
                             if (inPiece && piece == 3) throw std::runtime_error("write failed");
                         }),
                     std::runtime_error);
        EXPECT_TRUE(control.Cancelled.load());
    }
}

TEST(PassThreadCount, TakesZelkThreadsWhenItIsACount) {
    const struct {
        const char* Value;
        bool Taken;
    } cases[] = {{"3", true}, {"1", true}, {"0", false}, {"-2", false}, {"x", false}, {"4k", false}, {"", false}};
    for (const auto& c : cases) {
        setenv("ZELK_THREADS", c.Value, 1);
        if (c.Taken)
            EXPECT_EQ(PassThreadCount(), std::atoi(c.Value)) << c.Value;
        else
            EXPECT_GE(PassThreadCount(), 1) << c.Value;
    }
    unsetenv("ZELK_THREADS");
}

}  // namespace
