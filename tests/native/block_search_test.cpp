#include "block_search.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Each category's range must hold exactly the times ClassifyTime puts into it,
// so that the search finds what the map shows in that colour.
TEST(CategoryTimeRange, HoldsExactlyTheTimesOfItsCategory) {
    const TCategoryBounds boundSets[] = {
        DefaultBounds,
        {10000, 5000, 50000, 150000, 500000, INT64_MAX},  // falling: category 2 is empty
        {3000, 3000, 3000, 3000, 3000, INT64_MAX},        // equal: only 1 and 6 hold times
        {-5, 0, 7, 7, INT64_MAX, INT64_MAX},              // negative, equal and maximal bounds
        {500000, 150000, 50000, 10000, 3000, INT64_MAX},  // every bound falling
    };
    for (const TCategoryBounds& bounds : boundSets) {
        std::vector<int64_t> times = {INT64_MIN, INT64_MIN + 1, -1, 0, 1, INT64_MAX - 1, INT64_MAX};
        for (int64_t b : bounds) {
            for (int64_t d : {-1, 0, 1})
                if (!(b == INT64_MAX && d == 1)) times.push_back(b + d);
        }
        for (int k = 1; k <= CategoryCount; ++k) {
            const TTimeRange range = CategoryTimeRange(bounds, k);
            for (int64_t t : times) {
                const bool inRange = t >= range.First && t <= range.Last;
                EXPECT_EQ(inRange, ClassifyTime(t, bounds) == k - 1)
                    << "category " << k << " time " << t << " first bound " << bounds[0];
            }
        }
    }
}

TEST(SearchStartIndex, RowBelowTheTopOrTheStartOfTheLog) {
    const struct {
        int32_t topRow, maxTopRow, perRow, records, start;
    } cases[] = {
        {0, 10, 100, 5000, 100},                           // the row below the top row
        {9, 10, 100, 5000, 1000}, {10, 10, 100, 5000, 0},  // at the last scroll position: the start of the log
        {0, 0, 100, 50, 0},                                // the whole log fits
        {3, 10, 100, 350, 0},                              // the row below starts past the last record
        {3, 10, 100, 401, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchStartIndex(c.topRow, c.maxTopRow, c.perRow, c.records), c.start) << c.topRow;
}

std::vector<TScanRecord> Log(std::initializer_list<int64_t> times) {
    std::vector<TScanRecord> records;
    int64_t lba = 0;
    for (int64_t t : times) records.push_back({lba++, t});
    return records;
}

TEST(FindRecordInRange, FromStartThenOnceFromTheBeginning) {
    const auto log = Log({5, 900, 5, 900, 5, 5});
    const int32_t n = int32_t(log.size());
    const TTimeRange slow = {800, 1000}, none = {10, 20};
    EXPECT_EQ(FindRecordInRange(log.data(), n, 0, slow), 1);
    EXPECT_EQ(FindRecordInRange(log.data(), n, 1, slow), 1);  // a match at start is taken
    EXPECT_EQ(FindRecordInRange(log.data(), n, 2, slow), 3);
    EXPECT_EQ(FindRecordInRange(log.data(), n, 4, slow), 1);  // wraps to the first match
    EXPECT_EQ(FindRecordInRange(log.data(), n, 0, none), -1);
    EXPECT_EQ(FindRecordInRange(log.data(), n, 4, none), -1);
    EXPECT_EQ(FindRecordInRange(log.data(), n, 0, {1, 0}), -1);  // an empty range
    EXPECT_EQ(FindRecordInRange(log.data(), 1, 0, {5, 5}), 0);
}

// Long logs go through the grouped pass: every position, range and start
// must give what a plain walk gives, extremes of int64 included.
TEST(FindRecordInRange, GroupedPassAgreesWithAPlainWalk) {
    const int64_t values[] = {INT64_MIN, INT64_MIN + 1, -1000, -1, 0, 1, 3000, 3001, INT64_MAX - 1, INT64_MAX};
    const TTimeRange ranges[] = {{INT64_MIN, INT64_MAX},
                                 {INT64_MIN, INT64_MIN},
                                 {INT64_MAX, INT64_MAX},
                                 {INT64_MIN, -1},
                                 {0, 3000},
                                 {3001, INT64_MAX},
                                 {1, 0}};
    uint32_t seed = 12345;
    for (int round = 0; round < 40; ++round) {
        // Mostly one common time, with a few others scattered, as in a real log.
        std::vector<TScanRecord> log(300, TScanRecord{0, 2000});
        for (int k = 0; k < round % 5; ++k) {
            seed = seed * 1103515245 + 12345;
            log[(seed >> 8) % log.size()].Time = values[(seed >> 4) % 10];
        }
        const int32_t n = int32_t(log.size());
        for (const TTimeRange& range : ranges)
            for (int32_t start : {0, 1, 63, 64, 65, 128, 299}) {
                int32_t expected = -1;
                for (int32_t i = 0; i < n && expected < 0; ++i) {
                    const int32_t at = (start + i) % n;
                    // The order of the walk: start..n-1, then 0..start-1.
                    if (log[at].Time >= range.First && log[at].Time <= range.Last && range.First <= range.Last)
                        expected = at;
                }
                EXPECT_EQ(FindRecordInRange(log.data(), n, start, range), expected)
                    << "round " << round << " start " << start << " range " << range.First << ".." << range.Last;
            }
    }
}

// The search's order: start..n-1, then 0..start-1; the first in range, or -1.
int32_t WalkedMatch(const std::vector<TScanRecord>& log, int32_t start, TTimeRange range) {
    const int32_t n = int32_t(log.size());
    for (int32_t i = 0; i < n && range.First <= range.Last; ++i) {
        const int32_t at = int32_t((int64_t(start) + i) % n);
        if (log[size_t(at)].Time >= range.First && log[size_t(at)].Time <= range.Last) return at;
    }
    return -1;
}

// On many threads the chunks are searched out of order: the nearest match in
// the search's order still wins, across the wrap and the chunk holding it.
TEST(FindRecordInRange, ThreadsFindWhatOneThreadFinds) {
    constexpr int32_t Chunk = 1 << 16;  // the search's chunk
    struct TCase {
        const char* Name;
        int32_t Records;
        std::vector<int32_t> Matches;  // places of the slow time; more at random when Random
        bool Random;
    };
    const TCase cases[] = {
        {"no match", 3 * Chunk + 17, {}, false},
        {"one match", 3 * Chunk + 17, {Chunk + 5}, false},
        {"a match on every chunk's first", 4 * Chunk, {0, Chunk, 2 * Chunk, 3 * Chunk}, false},
        {"matches around chunk seams", 5 * Chunk + 1, {Chunk - 1, 2 * Chunk, 4 * Chunk - 1, 5 * Chunk}, false},
        {"last record only", 2 * Chunk + 3, {2 * Chunk + 2}, false},
        {"scattered", 6 * Chunk + 999, {}, true},
        {"shorter than a chunk", Chunk / 2, {7, Chunk / 3}, false},
    };
    const TTimeRange slow = {500000, INT64_MAX};
    std::mt19937 random(99);
    for (const TCase& c : cases) {
        std::vector<TScanRecord> log(size_t(c.Records), TScanRecord{0, 2000});
        for (size_t i = 0; i < log.size(); ++i) log[i].Lba = int64_t(i);
        for (int32_t at : c.Matches) log[size_t(at)].Time = 600000;
        if (c.Random)
            for (int k = 0; k < 9; ++k) log[random() % log.size()].Time = 600000;
        std::vector<int32_t> starts = {0, 1, Chunk - 1, Chunk, Chunk + 1, c.Records - 1};
        for (int32_t at : c.Matches) starts.insert(starts.end(), {at, at + 1, std::max(at - 1, 0)});
        for (int k = 0; k < 12; ++k) starts.push_back(int32_t(random() % uint32_t(c.Records)));
        for (int32_t start : starts) {
            if (start >= c.Records) continue;
            const int32_t expected = WalkedMatch(log, start, slow);
            for (int threads : {1, 2, 7, 16})
                EXPECT_EQ(FindRecordInRange(log.data(), c.Records, start, slow, threads), expected)
                    << c.Name << ", start " << start << ", " << threads << " threads";
        }
    }
}

}  // namespace
