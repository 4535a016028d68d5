// The overview strip's grouping and the palette-index painting of both views.
#include "strip_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "categories.h"
#include "time_tally.h"

namespace {

std::vector<TScanRecord> WithTimes(const std::vector<int64_t>& times) {
    std::vector<TScanRecord> records;
    for (int64_t time : times) records.push_back({int64_t(records.size()), time});
    return records;
}

TEST(StripColumns, EveryRecordLiesInAColumnThatFits) {
    struct TCase {
        int32_t Records, Width, Group, Columns;
    };
    const TCase cases[] = {
        {250, 300, 1, 250},        {299, 300, 1, 299},  {300, 300, 1, 300}, {301, 300, 2, 151},
        {600, 300, 2, 300},        {1000, 300, 4, 250},  // not 3: 334 columns would not fit
        {1000003, 300, 3334, 300}, {1, 1, 1, 1},        {5, 1, 5, 1},       {INT32_MAX, 597, 3597126, 597},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Records << " records in " << c.Width);
        EXPECT_EQ(StripGroupSize(c.Records, c.Width), c.Group);
        const int64_t columns = (int64_t(c.Records) + c.Group - 1) / c.Group;
        EXPECT_EQ(columns, c.Columns);
        EXPECT_LE(columns, c.Width);
        EXPECT_GT(int64_t(c.Group) * c.Width, int64_t(c.Records) - 1) << "the smallest such group";
        if (c.Group > 1) {
            EXPECT_LT(int64_t(c.Group - 1) * c.Width, c.Records);
        }
    }
    EXPECT_EQ(StripGroupSize(0, 300), 1);
}

TEST(StripColumns, EachColumnTakesTheCategoryOfItsSlowestRecord) {
    // 10 records in 4 columns: groups of 3, the last holds one.
    const auto records = WithTimes({10, 600000, 20,    // slowest 600000: category 5
                                    -900000, -1, 0,    // negative times never raise a group: 0
                                    3001, 3000, 2999,  // 1
                                    150000});          // 3
    uint8_t categories[8] = {};
    std::fill(std::begin(categories), std::end(categories), 0xEE);
    ASSERT_EQ(ClassifyStripColumns(records.data(), 10, 4, DefaultBounds, categories), 4);
    const uint8_t expected[8] = {5, 0, 1, 3, 0xEE, 0xEE, 0xEE, 0xEE};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(categories[i], expected[i]) << "column " << i;
    EXPECT_EQ(ClassifyStripColumns(records.data(), 0, 4, DefaultBounds, categories), 0) << "no records, no columns";
}

TEST(StripColumns, TheSlowestRecordCountsWhereverItLiesInItsGroup) {
    // 2 columns of 11 records: every place in a group, the last group one short.
    for (int place = 0; place < 11; ++place) {
        std::vector<int64_t> times(21, 1000);
        times[place] = 600000;
        if (place < 10) times[11 + place] = -600000;  // never above a group's 0
        const auto records = WithTimes(times);
        uint8_t categories[2] = {};
        ASSERT_EQ(ClassifyStripColumns(records.data(), 21, 2, DefaultBounds, categories), 2);
        EXPECT_EQ(categories[0], 5) << "slow record at " << place;
        EXPECT_EQ(categories[1], 0) << "slow record at " << place;
    }
}

TEST(StripColumns, BothFormsOfTheSlowestTimeAgreeOnEveryLengthAndAlignment) {
    // Times around 0 and at the extremes, so that the signed compare and the
    // running maximum from 0 both show; every start offset and a ragged rest.
    std::vector<int64_t> times;
    uint64_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        times.push_back(int64_t(seed >> 40) - (int64_t(1) << 23));
    }
    times[9] = INT64_MAX;
    times[20] = INT64_MIN;
    std::vector<uint8_t> bytes(sizeof(TScanRecord) * times.size() + 1);
    for (size_t i = 0; i < times.size(); ++i) {
        const TScanRecord record = {int64_t(i), times[i]};
        std::memcpy(bytes.data() + 1 + i * sizeof record, &record, sizeof record);
    }
    // Records at an odd address, as a header of odd length places them.
    const auto* records = reinterpret_cast<const TScanRecord*>(bytes.data() + 1);
    for (size_t begin = 0; begin < times.size(); ++begin) {
        for (size_t end = begin; end <= times.size(); ++end) {
            int64_t expected = 0;
            for (size_t i = begin; i < end; ++i) expected = std::max(expected, times[i]);
            ASSERT_EQ(SlowestTimePlain(records + begin, records + end), expected) << begin << ".." << end;
            if (!WideTallyAvailable()) continue;  // the wide form would not run here
            ASSERT_EQ(SlowestTimeWide(records + begin, records + end), expected) << begin << ".." << end;
        }
    }
}

TEST(IndexCanvas, SquaresAndStripColumnsAreWrittenClippedWithGapsUntouched) {
    const int32_t stride = 16, width = 13, height = 9;
    std::vector<uint8_t> pixels(stride * height, 0xAA);
    const TIndexCanvas canvas = {pixels.data(), stride, width, height};
    FillIndexRect(canvas, -5, -5, 100, 100, BackgroundIndex);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            EXPECT_EQ(pixels[y * stride + x], x < width ? BackgroundIndex : 0xAA) << x << "," << y;

    // Pitch 4, squares of 3, 3 blocks a row: the fourth square sits at x 12, clipped to one column;
    // the third row reaches past the bottom and is clipped to one pixel row.
    const auto records = WithTimes({0, 5000, 600000, 20000, 1, 1, 1, 1, 1});
    PaintBlockSquares(canvas, records.data(), 9, DefaultBounds, 3, 4, 3);
    auto at = [&](int x, int y) { return int(pixels[y * stride + x]); };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(2, 2), 0);
    EXPECT_EQ(at(3, 0), BackgroundIndex) << "the gap right of a square";
    EXPECT_EQ(at(0, 3), BackgroundIndex) << "the gap below a square";
    EXPECT_EQ(at(4, 0), 1);
    EXPECT_EQ(at(8, 2), 5);
    EXPECT_EQ(at(12, 0), BackgroundIndex) << "three blocks a row: nothing past the grid";
    EXPECT_EQ(at(0, 4), 2) << "the second row starts at the left";
    EXPECT_EQ(at(0, 8), 0) << "the third row is cut at the bottom";
    EXPECT_EQ(pixels[13], 0xAA) << "nothing past the width";

    FillIndexRect(canvas, 0, 0, width, height, BackgroundIndex);
    PaintStrip(canvas, records.data(), 9, DefaultBounds);  // 9 records in 13 columns: one each
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(at(2, y), 5);
        EXPECT_EQ(at(3, y), 2);
        EXPECT_EQ(at(9, y), at(9, 0));
    }
    EXPECT_EQ(at(9, 0), BackgroundIndex) << "columns without a group keep the background";
    FillIndexRect(TIndexCanvas{}, 0, 0, 10, 10, 1);  // a picture without pixels is left alone
}

}  // namespace
