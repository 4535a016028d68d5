/*
 * Checks how record times are sorted into six categories and how bounds and shares are turned into
 * text. ClassifyTime is the reference: the fixture builds records from a list of times, and both
 * the bulk count and the tally must agree with it under the same bounds. The text tests need no
 * fixture and cover rounding to whole milliseconds and to one decimal.
 */
#include "categories.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CategoriesTest : public ::testing::Test {
protected:
    // Counts records with the given times under bounds_.
    void CountTimes(const std::vector<int64_t>& times) {
        records_.clear();
        for (int64_t t : times) records_.push_back({0, t});
        // Uses bounds_ as it stands, so a test that needs other bounds must set them before
        // calling CountTimes.
        counts_ = CountCategories(records_.data(), int32_t(records_.size()), bounds_);
    }

    std::vector<TScanRecord> records_;
    TCategoryBounds bounds_ = DefaultBounds;
    TCategoryCounts counts_ = {};
};

TEST_F(CategoriesTest, ClassifiesByInclusiveUpperBoundsWithTheDefaults) {
    const struct { int64_t time; int category; } cases[] = {
        {INT64_MIN, 0}, {-1, 0}, {0, 0}, {3000, 0}, {3001, 1}, {10000, 1}, {10001, 2}, {50000, 2},
        {150000, 3}, {150001, 4}, {500000, 4}, {500001, 5}, {INT64_MAX, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyTime(c.time, bounds_), c.category) << c.time;
}

TEST_F(CategoriesTest, FirstMatchWinsWhenBoundsFall) {
    bounds_ = {10000, 5000, 50000, 150000, 500000, INT64_MAX};
    EXPECT_EQ(ClassifyTime(5000, bounds_), 0);
    EXPECT_EQ(ClassifyTime(10000, bounds_), 0);
    // 10001 is above both 10000 and 5000, so the first bound that admits it is the third, 50000.
    EXPECT_EQ(ClassifyTime(10001, bounds_), 2);
}

TEST_F(CategoriesTest, CountsAgreeWithClassifyTimeForAnyBoundOrder) {
    const std::vector<int64_t> times = {-5, 0, 2999, 3000, 3001, 4000, 5000, 9999, 10000, 10001,
                                        49999, 50000, 150000, 499999, 500000, 500001, INT64_MAX, INT64_MIN};
    const TCategoryBounds tables[] = {
        DefaultBounds,
        {10000, 5000, 50000, 150000, 500000, INT64_MAX},        // falling: category 1 stays empty
        {500000, 3000, 3000, 10000, 4000, INT64_MAX},           // only the first is reachable below 500001
        {-10, -20, 0, 0, INT64_MAX - 1, INT64_MAX},
        {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MAX},
    };
    for (const auto& bounds : tables) {
        bounds_ = bounds;
        CountTimes(times);
        // The expected counts come from classifying each time on its own, which holds for falling
        // and equal bounds too.
        std::array<int32_t, CategoryCount> expected = {};
        for (int64_t t : times) ++expected[ClassifyTime(t, bounds_)];
        EXPECT_EQ(counts_, expected) << "first bound " << bounds[0];
        const TCategoryTally tally = StartCategoryTally(bounds_);
        for (int64_t t : times)
            EXPECT_EQ(TallyCategory(tally, t), ClassifyTime(t, bounds_)) << t << ", first bound " << bounds[0];
    }
}

TEST_F(CategoriesTest, FallingSecondBoundLeavesItsCategoryEmpty) {
    bounds_ = {10000, 5000, 50000, 150000, 500000, INT64_MAX};
    CountTimes({1, 5000, 7000, 10000, 20000});
    // 1, 5000, 7000 and 10000 meet the first bound before the second is tried; 20000 passes both
    // and stops at 50000.
    EXPECT_EQ(counts_[0], 4);
    EXPECT_EQ(counts_[1], 0);
    EXPECT_EQ(counts_[2], 1);
}

TEST_F(CategoriesTest, TimesAboveTheFifthBoundAllGoToTheLastCategory) {
    CountTimes({500001, 600000, INT64_MAX});
    EXPECT_EQ(counts_, (std::array<int32_t, CategoryCount>{0, 0, 0, 0, 0, 3}));
}

TEST_F(CategoriesTest, RecountStartsFromZeroAndHandlesAnEmptyLog) {
    CountTimes({1, 2, 3});
    // The first call leaves 3 in category 0; the empty second call must still overwrite it with
    // zeros.
    CountTimes({});
    EXPECT_EQ(counts_, (std::array<int32_t, CategoryCount>{}));
}

TEST(BoundInMilliseconds, RoundsHalvesAwayFromZero) {
    const struct { int64_t bound; const char* text; } cases[] = {
        {3000, "3"}, {10000, "10"}, {500000, "500"}, {2500, "3"}, {1499, "1"}, {1500, "2"}, {499, "0"},
        {500, "1"}, {0, "0"}, {-1, "0"}, {-499, "0"}, {-500, "-1"}, {-2500, "-3"}, {-3000, "-3"},
        {INT64_MAX, "9223372036854776"}, {INT64_MIN, "-9223372036854776"},
    };
    // INT64_MAX must round up, though adding 500 to it before dividing would overflow. -499 gives
    // "0" with no minus sign.
    for (const auto& c : cases) EXPECT_EQ(BoundInMilliseconds(c.bound), c.text) << c.bound;
}

TEST(ShareText, OneDecimalHalvesAwayFromZeroAlwaysWithAPoint) {
    const struct { int32_t count, total; const char* text; } cases[] = {
        {0, 1, "0.0"}, {1, 1, "100.0"}, {0, 7, "0.0"}, {7, 7, "100.0"},
        {1, 3, "33.3"}, {2, 3, "66.7"},      // plain rounding either way
        {1, 16, "6.3"}, {3, 16, "18.8"},     // exact halves (6.25, 18.75) go up, not to even
        {1, 8, "12.5"}, {1, 1000, "0.1"}, {1, 2001, "0.0"}, {1, 1999, "0.1"},
        {2147483646, 2147483647, "100.0"}, {1, 2147483647, "0.0"}, {0, 0, "0.0"},
    };
    // 1 of 1999 is just over 0.05 percent and gives 0.1; 1 of 2001 is just under and gives 0.0. A
    // total of 0 gives 0.0 too.
    for (const auto& c : cases) EXPECT_EQ(ShareText(c.count, c.total), c.text) << c.count << "/" << c.total;
}

}  // namespace
