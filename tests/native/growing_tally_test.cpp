#include "growing_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "open_pass.h"
#include "sample_log.h"
#include "strip_columns.h"

namespace {

struct TGrowthCase {
    int32_t Counted;  // records the open pass counted
    int32_t Total;    // after the growth
    int32_t Width;
    int32_t Piece;    // records added a look
    bool Fits;        // the kept groups fit the columns: the pass's strip exactly
};

class GrowingTallyTest : public testing::TestWithParam<TGrowthCase> {
protected:
    // Sample times, some on the bounds and some below zero.
    static std::vector<TScanRecord> Records(int32_t count) {
        std::vector<TScanRecord> records(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) records[size_t(i)] = {SampleLba(i), SampleTime(5, i)};
        for (size_t i = 0; i < records.size(); i += 97) records[i].Time = DefaultBounds[i % 5];
        for (size_t i = 3; i < records.size(); i += 89) records[i].Time = -int64_t(i);
        return records;
    }

    // The open pass over the first counted records, and the tally taken on from it.
    static TGrowingTally FromPass(const std::vector<TScanRecord>& records, int32_t counted, int32_t width) {
        TOpenPass pass(PlanOpenPass(counted, width, 64), StartCategoryTally(DefaultBounds));
        pass.Run([&](int64_t begin, int32_t, TScanRecord*) { return records.data() + begin; }, 2);
        return TGrowingTally(DefaultBounds, pass.Counts(), counted, pass.StripColumns(), pass.FinishedColumns(),
                             pass.Plan().GroupSize, width);
    }
};

// The counts are a count of the whole log; each column is the pass's own or
// reaches at most into a neighbour's group, and the same where the kept
// groups fit the columns.
TEST_P(GrowingTallyTest, GoesOnFromThePassAsAPassOverTheWholeLogCounts) {
    const TGrowthCase c = GetParam();
    const std::vector<TScanRecord> records = Records(c.Total);
    TGrowingTally tally = FromPass(records, c.Counted, c.Width);
    for (int32_t at = c.Counted; at < c.Total; at += c.Piece)
        tally.Add(records.data() + at, std::min(c.Piece, c.Total - at));

    EXPECT_EQ(tally.Records(), c.Total);
    EXPECT_EQ(tally.Counts(), CountCategories(records.data(), c.Total, DefaultBounds));
    std::vector<uint8_t> exact(size_t(c.Width));
    exact.resize(size_t(ClassifyStripColumns(records.data(), c.Total, c.Width, DefaultBounds, exact.data())));
    std::vector<TStripColumn> keptColumns;
    ASSERT_EQ(tally.StripColumns(c.Width, keptColumns), int32_t(exact.size()));
    std::vector<uint8_t> kept;
    for (const TStripColumn& column : keptColumns) kept.push_back(uint8_t(SlowestCategoryOf(column)));
    for (size_t i = 0; i < exact.size(); ++i) {
        SCOPED_TRACE(i);
        const uint8_t neighbours = std::max({exact[i], exact[i ? i - 1 : i], exact[std::min(i + 1, exact.size() - 1)]});
        EXPECT_GE(kept[i], exact[i]);
        EXPECT_LE(kept[i], neighbours);
    }
    if (c.Fits) {
        EXPECT_EQ(kept, exact);
        std::vector<TStripColumn> counted(size_t(c.Width));
        counted.resize(size_t(CountStripColumns(records.data(), c.Total, c.Width, DefaultBounds, counted.data())));
        ASSERT_EQ(keptColumns.size(), counted.size());
        for (size_t i = 0; i < counted.size(); ++i)
            EXPECT_TRUE(std::equal(std::begin(counted[i].Count), std::end(counted[i].Count), keptColumns[i].Count)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Growths, GrowingTallyTest,
                         testing::Values(TGrowthCase{1000, 1000, 100, 1, true},      // nothing new
                                         TGrowthCase{1000, 4000, 100, 7, true},      // groups of 10 in columns of 40
                                         TGrowthCase{1000, 1001, 100, 1, false},     // one record past a group
                                         TGrowthCase{999, 5003, 100, 333, false},    // a partial group goes on
                                         TGrowthCase{50, 200000, 300, 4097, false},  // kept groups merge many times
                                         TGrowthCase{3, 10, 600, 1, true},           // fewer records than columns
                                         TGrowthCase{70000, 70010, 600, 3, false})); // pieces within one group

TEST(GrowingTallyStripTest, APassWithoutAStripCountsAndKeepsNoColumns) {
    const std::vector<TScanRecord> records = {{1, 100}, {2, 200000}, {3, 5000}};
    TGrowingTally tally(DefaultBounds, CountCategories(records.data(), 1, DefaultBounds), 1, nullptr, 0, 1, 0);
    tally.Add(records.data() + 1, 2);
    EXPECT_EQ(tally.Counts(), CountCategories(records.data(), 3, DefaultBounds));
    std::vector<TStripColumn> columns(1);
    EXPECT_EQ(tally.StripColumns(100, columns), 0);
    EXPECT_TRUE(columns.empty());
}

}  // namespace
