// Exact nearest-rank times from the histogram and the narrowing passes,
// against a plain sort.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>

#include "sample_log.h"
#include "time_ranks.h"

namespace {

// Checks the times at given ranks, worked out from a histogram of bins, against a sorted copy of
// the same times. Times become records, the records are counted in parts that share one pool and
// add to one histogram, and TimesOfRanks answers from it with or without the parts' exact counts.
// The expected values come from plain standard algorithms over the raw times, so they share no
// code with the counters. Further tests cover the order and spans of the bins, the rounding of
// ranks and the count of unreadable times.
std::vector<int64_t> SortedRanks(std::vector<int64_t> times, const std::vector<int64_t>& ranks) {
    std::sort(times.begin(), times.end());
    std::vector<int64_t> values;
    // Ranks are 1-based: rank 1 is the smallest time, at index 0, and rank n the largest. A rank
    // of 0 or above n would read outside the vector.
    for (int64_t rank : ranks) values.push_back(times[size_t(rank - 1)]);
    return values;
}

// The histogram of times counted in parts of the given sizes (the rest in a last one).
struct TCounted {
    // On the heap, so that its address stays the same when a TCounted is moved. Members are
    // destroyed in reverse order, so the pool must stay declared before Parts.
    std::unique_ptr<TKeptBlocks> Pool = std::make_unique<TKeptBlocks>();  // outlives the parts, kept by address
    std::vector<TTimeCounts> Parts;
    std::vector<uint32_t> Histogram = std::vector<uint32_t>(TimeBinCount, 0);
    // The pointers lead into Parts and hold only while that vector neither grows nor moves its
    // elements.
    std::vector<const TTimeCounts*> PartsIn() const {
        std::vector<const TTimeCounts*> in;
        for (const TTimeCounts& part : Parts) in.push_back(&part);
        return in;
    }
};
TCounted CountInParts(const std::vector<TScanRecord>& records, size_t partSize) {
    TCounted counted;
    // The second condition gives empty input one part with no records. Five records with partSize
    // 3 make parts of 3 and 2. A partSize of 0 with records present would loop forever, as from
    // would not advance.
    for (size_t from = 0; from < records.size() || counted.Parts.empty(); from += partSize) {
        // Growing the vector may move the earlier parts, so their addresses are taken only after
        // this loop, through PartsIn.
        counted.Parts.emplace_back(*counted.Pool);
        counted.Parts.back().Count(records.data() + from, int32_t(std::min(partSize, records.size() - from)));
        counted.Parts.back().AddBinsTo(counted.Histogram.data());
    }
    return counted;
}

std::vector<TScanRecord> RecordsOf(const std::vector<int64_t>& times) {
    std::vector<TScanRecord> records;
    for (int64_t t : times) records.push_back({0, t});
    return records;
}

// The ranks from the bins alone and, as the summary does, with the exact counts of two parts.
std::vector<int64_t> HistogramRanks(const std::vector<int64_t>& times, const std::vector<int64_t>& ranks,
                                    bool withExact) {
    const std::vector<TScanRecord> records = RecordsOf(times);
    // Rounding up keeps this to two parts at most: 5 records split as 3 and 2, while 5 / 2 = 2
    // would make three parts.
    const TCounted counted = CountInParts(records, (records.size() + 1) / 2);
    const TExactTimes exact(counted.PartsIn());
    return TimesOfRanks(records.data(), int32_t(records.size()), counted.Histogram, ranks,
                        withExact ? &exact : nullptr);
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
    // The samples must stay in ascending order, since each bin is compared with the one before.
    // Neighbours may share a bin, hence GE and not GT.
    uint32_t previous = 0;
    for (int64_t t : samples) {
        const uint32_t bin = TimeBin(t);
        // An assertion that ends the test, because a bin past the count has no span to ask for and
        // no place in a histogram of TimeBinCount entries.
        ASSERT_LT(bin, TimeBinCount);
        EXPECT_GE(bin, previous) << t;
        previous = bin;
        const TTimeSpan span = TimeBinSpan(bin);
        EXPECT_LE(span.Low, t);
        EXPECT_GE(span.High, t);
        // Both ends of the span must fall back into the same bin. Containing t alone would also be
        // true of a span that is too wide.
        EXPECT_EQ(TimeBin(span.Low), bin);
        EXPECT_EQ(TimeBin(span.High), bin);
    }
}

TEST(PercentileTest, EverySmallTimeAndPowerOfTwoLiesInItsBinsSpan) {
    std::vector<int64_t> times;
    for (int64_t t = -600; t <= 600; ++t) times.push_back(t);
    // Stopping at bit 62 keeps every value within int64_t. Bit 3, for example, adds 7, 8, 9 and
    // -9, -8, -7.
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
    // There are 210003 times, split into 105002 and 105001. The first part holds nothing but
    // fives; the second has the other 34998 fives, the three strays and the 70000 fours. Sorted,
    // the fours end at rank 70001, so the median, rank 105002, is 5.
    std::vector<int64_t> wrapping(140000, 5);  // counters that wrap, many times in one part
    wrapping.insert(wrapping.end(), {4, 6, ExactTimes - 1});
    wrapping.insert(wrapping.end(), 70000, 4);
    cases.push_back(wrapping);
    for (const auto& times : cases) {
        const int64_t n = int64_t(times.size());
        // The middle arguments are thousandths. In short cases the ranks repeat: n = 5 gives 1, 3,
        // 5, 5, 5, so TimesOfRanks has to answer the same rank more than once.
        const std::vector<int64_t> ranks = {1, NearestRank(n, 500), NearestRank(n, 990), NearestRank(n, 999), n};
        for (bool withExact : {false, true})
            EXPECT_EQ(HistogramRanks(times, ranks, withExact), SortedRanks(times, ranks)) << withExact;
    }
}

// The counts put every time in its bin, near the edges of the exact
// counters and where a counter wraps, in parts of any size; the exact
// counts are those of each time, and the counts above keys those of a look
// at every time.
TEST(PercentileTest, CountsGiveEveryTimesBinAndExactCount) {
    std::vector<int64_t> times;
    for (int64_t i = 0; i < 3000; ++i) times.push_back(SampleTime(5, i));
    for (int64_t t : {INT64_MIN, INT64_MAX, int64_t(-1), int64_t(0), int64_t(255), int64_t(256), int64_t(-257),
                      ExactTimes - 1, ExactTimes, ExactTimes + 1, -ExactTimes})
        times.push_back(t);
    // 131073 equal times: a 16-bit counter would have gone round twice and show 1.
    times.insert(times.end(), 65536 * 2 + 1, ExactTimes - 1);
    times.insert(times.end(), 700, 255);
    std::vector<uint32_t> bins(TimeBinCount, 0);
    for (int64_t t : times) ++bins[TimeBin(t)];
    const std::vector<TScanRecord> records = RecordsOf(times);
    // The 134784 times make 135 parts, 3 parts or 1. With 65536 the second part is exactly 65536
    // copies of ExactTimes - 1, where a 16-bit counter would be back at 0.
    for (size_t partSize : {size_t(1000), size_t(65536), records.size()}) {
        const TCounted counted = CountInParts(records, partSize);
        EXPECT_EQ(counted.Histogram, bins) << partSize;
        const TExactTimes exact(counted.PartsIn());
        for (int64_t t : {int64_t(0), int64_t(255), int64_t(820), ExactTimes - 1})
            EXPECT_EQ(exact.CountOf(t), uint64_t(std::count(times.begin(), times.end(), t))) << partSize << " " << t;
        // These keys rise and touch both ends of the accepted range: -1 counts every time from 0
        // up, and ExactTimes - 1 counts the times from ExactTimes up.
        const int64_t keys[TallyKeys] = {-1, 255, 3000, ExactTimes - 2, ExactTimes - 1};
        ASSERT_TRUE(TTimeCounts::InExactRange(keys));
        // Starts at zero because each part adds its own counts to the same array.
        uint64_t above[TallyKeys] = {};
        for (const TTimeCounts& part : counted.Parts) part.AddCountsAbove(keys, above);
        for (int k = 0; k < TallyKeys; ++k)
            EXPECT_EQ(above[k], uint64_t(std::count_if(times.begin(), times.end(), [&](int64_t t) { return t > keys[k]; })))
                << partSize << " key " << keys[k];
    }
    // Each array breaks one rule: a key of ExactTimes is too high, -2 is too low, and 2 before 1
    // is out of order.
    const int64_t beyond[TallyKeys] = {0, 1, 2, 3, ExactTimes}, below[TallyKeys] = {-2, 1, 2, 3, 4},
                  falling[TallyKeys] = {0, 2, 1, 3, 4};
    EXPECT_FALSE(TTimeCounts::InExactRange(beyond));
    EXPECT_FALSE(TTimeCounts::InExactRange(below));
    EXPECT_FALSE(TTimeCounts::InExactRange(falling));
}

TEST(PercentileTest, NearestRanks) {
    EXPECT_EQ(NearestRank(1, 500), 1);
    EXPECT_EQ(NearestRank(2, 500), 1);
    // The rank is the share rounded up: 5 * 500 / 1000 = 2.5 gives 3, and 1001 * 999 / 1000 =
    // 999.999 gives 1000. The exact 990 of 1000 stays as it is.
    EXPECT_EQ(NearestRank(5, 500), 3);
    EXPECT_EQ(NearestRank(1000, 990), 990);
    EXPECT_EQ(NearestRank(1001, 999), 1000);
}

// The unreadable times are counted on the counters' path of the times
// beyond the exact ones: in whole cache lines and in the rest alike.
TEST(PercentileTest, TimeCountsCountTheUnreadableTimes) {
    const int64_t U = UnreadableBlockTime;
    const struct {
        std::vector<int64_t> Times;
        uint64_t Unreadable;
    } cases[] = {
        {{1, 2, 3, 4, 5}, 0},
        {{U}, 1},
        {{U, 7, U, 9, U}, 3},                   // two in a line, one in the rest
        {{1, 2, 3, 4, 5, 6, 7, 8, U, U - 1}, 1},  // the rest only
        {{U - 1, U + 1, -U, INT64_MAX}, 0},
        {std::vector<int64_t>(4099, U), 4099},  // beyond any 8-bit counter
    };
    for (const auto& c : cases) {
        const std::vector<TScanRecord> records = RecordsOf(c.Times);
        // Declared before the counts so that it is destroyed after them.
        TKeptBlocks pool;
        TTimeCounts counts(pool);
        counts.Count(records.data(), int32_t(records.size()));
        EXPECT_EQ(counts.Unreadable(), c.Unreadable) << c.Times.size() << " times";
    }
}

}  // namespace
