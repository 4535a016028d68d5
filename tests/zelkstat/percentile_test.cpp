// Exact nearest-rank times from the histogram and the narrowing passes,
// against a plain sort.
#include <gtest/gtest.h>

#include <algorithm>

#include "sample_log.h"
#include "time_ranks.h"
#include "time_tally.h"

namespace {

std::vector<int64_t> SortedRanks(std::vector<int64_t> times, const std::vector<int64_t>& ranks) {
    std::sort(times.begin(), times.end());
    std::vector<int64_t> values;
    for (int64_t rank : ranks) values.push_back(times[size_t(rank - 1)]);
    return values;
}

// The ranks from the bins alone and, as the summary does, with the exact counters.
std::vector<int64_t> HistogramRanks(const std::vector<int64_t>& times, const std::vector<int64_t>& ranks,
                                    bool withExact) {
    std::vector<TScanRecord> records;
    for (int64_t t : times) records.push_back({0, t});
    std::vector<uint32_t> counters(TimeCounterCount, 0);
    CountTimeBinsPlain(records.data(), int32_t(records.size()), counters.data());
    return TimesOfRanks(records.data(), int32_t(records.size()), TimeBinsOf(counters), ranks,
                        withExact ? counters.data() + 2 * size_t(TimeBinCount) : nullptr);
}

TEST(PercentileTest, BinsAreInTheOrderOfTheTimesAndSpanThem) {
    const int64_t samples[] = {INT64_MIN,
                               INT64_MIN + 1,
                               -(int64_t(1) << 53) - 1,
                               -(int64_t(1) << 53),
                               -1000000007,
                               -129,
                               -128,
                               -127,
                               -2,
                               -1,
                               0,
                               1,
                               2,
                               3,
                               127,
                               128,
                               129,
                               254,
                               255,
                               256,
                               257,
                               1000,
                               123456789012,
                               (int64_t(1) << 53) - 2,
                               (int64_t(1) << 53) - 1,
                               int64_t(1) << 53,
                               (int64_t(1) << 53) + 1,
                               (int64_t(1) << 62) - 1,
                               int64_t(1) << 62,
                               INT64_MAX - 1,
                               INT64_MAX};
    uint32_t previous = 0;
    for (int64_t t : samples) {
        const uint32_t bin = TimeBin(t);
        ASSERT_LT(bin, TimeBinCount);
        EXPECT_GE(bin, previous) << t;
        previous = bin;
        const TTimeSpan span = TimeBinSpan(bin);
        EXPECT_LE(span.Low, t);
        EXPECT_GE(span.High, t);
        EXPECT_EQ(TimeBin(span.Low), bin);
        EXPECT_EQ(TimeBin(span.High), bin);
    }
}

TEST(PercentileTest, EverySmallTimeAndPowerOfTwoLiesInItsBinsSpan) {
    std::vector<int64_t> times;
    for (int64_t t = -600; t <= 600; ++t) times.push_back(t);
    for (int bit = 1; bit < 63; ++bit)
        for (int64_t delta : {-1, 0, 1}) {
            times.push_back((int64_t(1) << bit) + delta);
            times.push_back(-(int64_t(1) << bit) + delta);
        }
    for (int64_t t : times) {
        const TTimeSpan span = TimeBinSpan(TimeBin(t));
        EXPECT_LE(span.Low, t);
        EXPECT_GE(span.High, t);
    }
}

TEST(PercentileTest, RanksEqualASortOfTheTimes) {
    std::vector<std::vector<int64_t>> cases;
    std::vector<int64_t> sample;
    for (int64_t i = 0; i < 50000; ++i) sample.push_back(SampleTime(3, i));
    cases.push_back(sample);
    cases.push_back(std::vector<int64_t>(1000, 777));                                      // all equal
    cases.push_back({ExactTimes - 1, ExactTimes, ExactTimes - 1, 0, ExactTimes + 3, -1});  // the exact counters' edges
    cases.push_back({int64_t(1) << 50, (int64_t(1) << 50) + 5, (int64_t(1) << 50) + 3,
                     (int64_t(1) << 50) + 65537 * 7});              // one wide bin: several narrowing passes
    cases.push_back({INT64_MIN, INT64_MAX, -5, 0, INT64_MAX - 1});  // the extremes
    for (const auto& times : cases) {
        const int64_t n = int64_t(times.size());
        const std::vector<int64_t> ranks = {1, NearestRank(n, 500), NearestRank(n, 990), NearestRank(n, 999), n};
        for (bool withExact : {false, true})
            EXPECT_EQ(HistogramRanks(times, ranks, withExact), SortedRanks(times, ranks)) << withExact;
    }
}

// Both forms of the counting pass put every time in its counter, near the
// edges of the wide form's fast path (y = 2^51) and of the exact counters,
// and for the lengths that leave a tail; the bins made of the counters are
// TimeBin's.
TEST(PercentileTest, BothCountingFormsEqualTimeCounter) {
    std::vector<TScanRecord> records;
    for (int64_t i = 0; i < 3000; ++i) records.push_back({0, SampleTime(5, i)});
    const int64_t edge = int64_t(1) << 51;
    for (int64_t t :
         {INT64_MIN, INT64_MAX, edge - 2, edge - 1, edge, -edge, -edge - 1, -edge + 1, int64_t(-1), int64_t(0),
          int64_t(255), int64_t(256), int64_t(-257), ExactTimes - 1, ExactTimes, ExactTimes + 1, -ExactTimes})
        records.push_back({0, t});
    for (int32_t length : {0, 1, 3, 4, 7, int32_t(records.size())}) {
        std::vector<uint32_t> expected(TimeCounterCount, 0), plain(expected), wide(expected), bins(TimeBinCount, 0);
        const TScanRecord* last = records.data() + records.size() - size_t(length);  // the edges are at the end
        for (int32_t i = 0; i < length; ++i) {
            ++expected[TimeCounter(last[i].Time, uint32_t(i & 1))];
            ++bins[TimeBin(last[i].Time)];
        }
        CountTimeBinsPlain(last, length, plain.data());
        EXPECT_EQ(plain, expected) << length;
        EXPECT_EQ(TimeBinsOf(plain), bins) << length;
        if (!WideTallyAvailable()) continue;  // the wide form would not run here
        CountTimeBinsWide(last, length, wide.data());
        EXPECT_EQ(wide, expected) << length;
    }
}

TEST(PercentileTest, NearestRanks) {
    EXPECT_EQ(NearestRank(1, 500), 1);
    EXPECT_EQ(NearestRank(2, 500), 1);
    EXPECT_EQ(NearestRank(5, 500), 3);
    EXPECT_EQ(NearestRank(1000, 990), 990);
    EXPECT_EQ(NearestRank(1001, 999), 1000);
}

}  // namespace
