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

// Records are numbered from LBA 0 in list order, so an index into the times is also the record's
// LBA.
std::vector<TScanRecord> WithTimes(const std::vector<int64_t>& times) {
    std::vector<TScanRecord> records;
    for (int64_t time : times) records.push_back({int64_t(records.size()), time});
    return records;
}

// The group size is the record count divided by the width, rounded up: 1000 records in 300 pixels
// need groups of 4, which fill 250 columns and leave the other 50 empty.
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
        // Widened before the addition, because INT32_MAX records plus a group of 3597126 would
        // overflow 32 bits.
        const int64_t columns = (int64_t(c.Records) + c.Group - 1) / c.Group;
        EXPECT_EQ(columns, c.Columns);
        EXPECT_LE(columns, c.Width);
        // Equivalent to saying that the columns can hold all the records. The product needs 64
        // bits too: 3597126 times 597 is 2147484222, just above INT32_MAX.
        EXPECT_GT(int64_t(c.Group) * c.Width, int64_t(c.Records) - 1) << "the smallest such group";
        if (c.Group > 1) {
            EXPECT_LT(int64_t(c.Group - 1) * c.Width, c.Records);
        }
    }
    // No records still give a group of 1 rather than 0, so code that divides by the group size
    // stays defined.
    EXPECT_EQ(StripGroupSize(0, 300), 1);
}

TEST(StripColumns, EachColumnTakesTheCategoryOfItsSlowestRecord) {
    // 10 records in 4 columns: groups of 3, the last holds one.
    const auto records = WithTimes({10, 600000, 20,    // slowest 600000: category 5
                                    -900000, -1, 0,    // negative times never raise a group: 0
                                    3001, 3000, 2999,  // 1
                                    150000});          // 3
    uint8_t categories[8] = {};
    // The marker 0xEE fills the whole buffer, so a write past the four columns reported would show
    // in the last four entries.
    std::fill(std::begin(categories), std::end(categories), 0xEE);
    ASSERT_EQ(ClassifyStripColumns(records.data(), 10, 4, DefaultBounds, categories), 4);
    const uint8_t expected[8] = {5, 0, 1, 3, 0xEE, 0xEE, 0xEE, 0xEE};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(categories[i], expected[i]) << "column " << i;
    EXPECT_EQ(ClassifyStripColumns(records.data(), 0, 4, DefaultBounds, categories), 0) << "no records, no columns";
}

TEST(StripColumns, TheSlowestRecordCountsWhereverItLiesInItsGroup) {
    // 2 columns of 11 records: every place in a group, the last group one short.
    for (int place = 0; place < 11; ++place) {
        // 21 records in 2 columns make groups of 11, so the second group has 10 places. That is
        // why the last round, with place 10, puts no negative time there: index 21 would be past
        // the end.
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
    // A fixed seed gives the same times on every run, so a failing range can be repeated. The
    // unsigned multiplication is meant to wrap.
    uint64_t seed = 12345;
    for (int i = 0; i < 64; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves 24 bits, and taking off half their range centres the times on zero,
        // from -8388608 to 8388607.
        times.push_back(int64_t(seed >> 40) - (int64_t(1) << 23));
    }
    times[9] = INT64_MAX;
    times[20] = INT64_MIN;
    // The extra byte makes room for shifting all the records by one.
    std::vector<uint8_t> bytes(sizeof(TScanRecord) * times.size() + 1);
    for (size_t i = 0; i < times.size(); ++i) {
        const TScanRecord record = {int64_t(i), times[i]};
        // Copied bytewise, since the target address is odd and an ordinary 64-bit store there
        // would be misaligned.
        std::memcpy(bytes.data() + 1 + i * sizeof record, &record, sizeof record);
    }
    // Records at an odd address, as a header of odd length places them.
    const auto* records = reinterpret_cast<const TScanRecord*>(bytes.data() + 1);
    for (size_t begin = 0; begin < times.size(); ++begin) {
        // The end starts at the begin itself, so the empty range is tested as well and must give
        // 0.
        for (size_t end = begin; end <= times.size(); ++end) {
            int64_t expected = 0;
            for (size_t i = begin; i < end; ++i) expected = std::max(expected, times[i]);
            ASSERT_EQ(SlowestTimePlain(records + begin, records + end), expected) << begin << ".." << end;
            // The plain form is still checked on a machine without the wide instructions; only the
            // comparison with the wide form is skipped.
            if (!WideTallyAvailable()) continue;  // the wide form would not run here
            ASSERT_EQ(SlowestTimeWide(records + begin, records + end), expected) << begin << ".." << end;
        }
    }
}

TEST(IndexCanvas, SquaresAndStripColumnsAreWrittenClippedWithGapsUntouched) {
    const int32_t stride = 16, width = 13, height = 9;
    // Rows are 16 bytes apart but only 13 are picture. The three bytes left in each row keep 0xAA
    // unless something writes past the width.
    std::vector<uint8_t> pixels(stride * height, 0xAA);
    const TIndexCanvas canvas = {pixels.data(), stride, width, height};
    // The rectangle overlaps the canvas on all sides, so a missing clip on any one of them would
    // write outside the picture.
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
    // Record 3, with 20000, opens the second row: at three a row and a pitch of 4 it lands at x 0,
    // y 4.
    EXPECT_EQ(at(0, 4), 2) << "the second row starts at the left";
    // Record 6 starts at y 8, the last row of a canvas 9 high, so one of its three pixel rows is
    // drawn.
    EXPECT_EQ(at(0, 8), 0) << "the third row is cut at the bottom";
    EXPECT_EQ(pixels[13], 0xAA) << "nothing past the width";

    // The background has to be laid again first, because the strip painter leaves columns without
    // records alone and the old squares would show there.
    FillIndexRect(canvas, 0, 0, width, height, BackgroundIndex);
    PaintStrip(canvas, records.data(), 9, DefaultBounds, TStripStyle::WorstBlock);  // 9 records in 13 columns: one each
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(at(2, y), 5);
        EXPECT_EQ(at(3, y), 2);
        EXPECT_EQ(at(9, y), at(9, 0));
    }
    EXPECT_EQ(at(9, 0), BackgroundIndex) << "columns without a group keep the background";
    FillIndexRect(TIndexCanvas{}, 0, 0, 10, 10, 1);  // a picture without pixels is left alone
}

// Columns by their counts per category, fastest first.
TStripColumn Column(std::initializer_list<uint32_t> counts) {
    // The cases rely on categories left out of the list counting zero, so the column must start
    // out zeroed. A list may hold at most CategoryCount entries.
    TStripColumn column;
    int category = 0;
    for (uint32_t count : counts) column.Count[category++] = count;
    return column;
}

// Returns a vector so that EXPECT_EQ can compare all the heights at once and print them when they
// differ.
std::vector<int32_t> Heights(const TStripColumn& column, int32_t height) {
    int32_t heights[CategoryCount];
    StackedBarHeights(column, height, heights);
    return std::vector<int32_t>(heights, heights + CategoryCount);
}

TEST(StackedBar, EachPresentCategoryShowsAndTheHeightsFillTheBar) {
    struct TCase {
        const char* What;
        TStripColumn Counts;
        int32_t Height;
        std::vector<int32_t> Heights;
    };
    // For counts 1, 2, 3 in 10 pixels the exact shares are 1.67, 3.33 and 5; the pixel left after
    // cutting goes to the largest remainder, giving 2, 3, 5. In the last row the total is
    // UINT32_MAX, so multiplying it by the height of 1000 takes more than 32 bits.
    const TCase cases[] = {
        {"all fastest", Column({300}), 18, {18, 0, 0, 0, 0, 0}},
        {"one slow block in 300: a one-pixel top", Column({299, 0, 0, 0, 0, 1}), 18, {17, 0, 0, 0, 0, 1}},
        {"a band half slow", Column({150, 0, 0, 0, 0, 150}), 18, {9, 0, 0, 0, 0, 9}},
        {"every category once in many", Column({1000000, 1, 1, 1, 1, 1}), 18, {13, 1, 1, 1, 1, 1}},
        {"shares by largest remainders", Column({1, 2, 3, 0, 0, 0}), 10, {2, 3, 5, 0, 0, 0}},
        {"a one-pixel strip shows the slowest", Column({299, 0, 0, 1, 0, 0}), 1, {0, 0, 0, 1, 0, 0}},
        {"two pixels for three categories: the two slowest", Column({50, 0, 40, 0, 10, 0}), 2, {0, 0, 1, 0, 1, 0}},
        {"two pixels for two categories", Column({299, 1, 0, 0, 0, 0}), 2, {1, 1, 0, 0, 0, 0}},
        {"no height", Column({5, 5}), 0, {0, 0, 0, 0, 0, 0}},
        {"no records", Column({}), 18, {0, 0, 0, 0, 0, 0}},
        {"the largest group", Column({UINT32_MAX - 1, 0, 0, 0, 0, 1}), 1000, {999, 0, 0, 0, 0, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Heights(c.Counts, c.Height), c.Heights);
    }
    // Every mix sums to the height, and every present category keeps a pixel while there is room.
    for (int32_t height = 1; height <= 24; ++height)
        for (uint32_t slow = 0; slow <= 40; slow += 3) {
            // At slow 0 both the second and the fifth category vanish, so the sweep covers three
            // and five present categories; the squared count also shifts the balance between them
            // as slow grows.
            const TStripColumn column = Column({500, slow, 0, 7, slow * slow, 1});
            const std::vector<int32_t> heights = Heights(column, height);
            int32_t sum = 0, present = 0;
            for (int i = 0; i < CategoryCount; ++i) {
                sum += heights[size_t(i)];
                present += column.Count[i] != 0;
                if (column.Count[i] == 0) {
                    EXPECT_EQ(heights[size_t(i)], 0) << i;
                }
            }
            EXPECT_EQ(sum, height) << slow;
            // With fewer pixels than present categories some must get none, so the one-pixel
            // promise is checked only from height equal to present upward. The sum above has to
            // hold at any height.
            for (int i = 0; i < CategoryCount && height >= present; ++i) {
                if (column.Count[i] != 0) {
                    EXPECT_GE(heights[size_t(i)], 1) << i << " at height " << height;
                }
            }
        }
}

TEST(StackedBar, ColumnsCountTheirGroupsRecordsAsThePanelDoes) {
    // 10 records in 4 columns: groups of 3, the last holds one.
    const auto records = WithTimes({10, 600000, 20, -900000, 3000, 3001, 150000, 150001, 9, 500001});
    TStripColumn columns[4];
    // A time equal to a bound belongs to the faster side: 3000 counts in category 0 and 3001 in 1,
    // 150000 in 3 and 150001 in 4.
    ASSERT_EQ(CountStripColumns(records.data(), 10, 4, DefaultBounds, columns), 4);
    const std::vector<std::vector<uint32_t>> expected = {
        {2, 0, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 0}, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1}};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(std::vector<uint32_t>(columns[x].Count, columns[x].Count + CategoryCount), expected[size_t(x)]) << x;
    EXPECT_EQ(SlowestCategoryOf(columns[2]), 4);
    // A column without records reports category 0, the same answer as an all-fastest one, so
    // callers cannot tell the two apart by this value.
    EXPECT_EQ(SlowestCategoryOf(Column({})), 0);
    EXPECT_EQ(CountStripColumns(records.data(), 0, 4, DefaultBounds, columns), 0);
}

TEST(StackedBar, StylesPaintTheSameColumnsAsBarsOrAsTheirSlowestCategory) {
    const int32_t stride = 8, width = 5, height = 4;
    std::vector<uint8_t> pixels(stride * height, BackgroundIndex);
    const TIndexCanvas canvas = {pixels.data(), stride, width, height};
    // Reads one pixel column from top to bottom, so the first number in each expectation is the
    // top of the bar.
    auto column = [&](int x) {
        std::vector<int> shown;
        for (int y = 0; y < height; ++y) shown.push_back(pixels[size_t(y * stride + x)]);
        return shown;
    };
    const TStripColumn columns[] = {Column({9}), Column({299, 0, 0, 0, 0, 1}), Column({1, 1, 0, 1})};
    PaintStripBars(canvas, columns, 3, TStripStyle::Stacked);
    EXPECT_EQ(column(0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(column(1), (std::vector<int>{5, 0, 0, 0})) << "the slowest on top, the fastest at the bottom";
    // Three equal counts share four pixels at 1.33 each; each gets one, and the fourth goes to
    // category 3, which then fills the top two.
    EXPECT_EQ(column(2), (std::vector<int>{3, 3, 1, 0})) << "a tie of remainders goes to the slower";
    EXPECT_EQ(column(3), (std::vector<int>(height, BackgroundIndex))) << "no column there";
    // Painted over the stacked bars without clearing, so each used column must be overwritten over
    // its full height.
    PaintStripBars(canvas, columns, 3, TStripStyle::WorstBlock);
    EXPECT_EQ(column(1), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(column(2), (std::vector<int>{3, 3, 3, 3}));

    // The whole log's strip is the same as the columns counted first.
    const auto records = WithTimes({1000, 600000, 1000, 1000, 20000, 1000, 1000, 1000});
    // Eight records in five pixels make groups of 2 and so four columns; the fifth keeps the
    // background in both pictures. The comparison takes in the bytes beyond the width as well.
    std::vector<uint8_t> whole(pixels.size(), BackgroundIndex), counted(pixels.size(), BackgroundIndex);
    PaintStrip({whole.data(), stride, width, height}, records.data(), 8, DefaultBounds, TStripStyle::Stacked);
    TStripColumn groups[width];
    const int32_t count = CountStripColumns(records.data(), 8, width, DefaultBounds, groups);
    PaintStripBars({counted.data(), stride, width, height}, groups, count, TStripStyle::Stacked);
    EXPECT_EQ(whole, counted);
}

TEST(StripNavigation, TheMapsRecordsGiveTheFrameAndAColumnGivesItsGroupsMiddle) {
    struct TSpanCase {
        int64_t First, Count;
        int32_t Records, Width, Left, Right;
    };
    const TSpanCase spans[] = {
        {0, 100, 1000, 100, 0, 9},          // groups of 10
        {995, 100, 1000, 100, 99, 99},      // the map's last rows run past the log
        {15, 1, 1000, 100, 1, 1},           // one record
        {0, 50, 30, 300, 0, 29},            // fewer records than pixels: one column each
        {0, 1000003, 1000003, 300, 0, 299}, // the whole log
    };
    for (const TSpanCase& c : spans) {
        SCOPED_TRACE(testing::Message() << c.First << "+" << c.Count << " of " << c.Records);
        // Both ends of the span are inclusive. In the second case the records would run to 1094,
        // are cut at 999, and so end in column 99.
        const TStripSpan span = StripColumnsOfRecords(c.First, c.Count, c.Records, c.Width);
        EXPECT_EQ(span.First, c.Left);
        EXPECT_EQ(span.Last, c.Right);
    }
    // A negative Last marks an empty span, for a log without records and for a map that shows
    // none.
    EXPECT_LT(StripColumnsOfRecords(0, 10, 0, 100).Last, 0) << "no records, no frame";
    EXPECT_LT(StripColumnsOfRecords(0, 0, 10, 100).Last, 0);

    struct TPointCase {
        int32_t X, Records, Width, Record;
    };
    const TPointCase points[] = {
        {50, 1000, 100, 505},        // the middle column: the middle of the log
        {0, 1000, 100, 5},           {99, 1000, 100, 995},
        {-40, 1000, 100, 5},         // a drag past the left end
        {400, 1000, 100, 995},       // and past the right
        {200, 30, 300, 29},          // right of the last column
        {99, 1003, 100, 1002},       // groups of 11 in 92 columns, the last of two records
        {150, 1000003, 300, 501767}, {0, 1, 300, 0},
    };
    // The answer is the column's first record plus half the records it really holds: column 50 in
    // groups of 10 gives 500 + 5. In the case of 1003 records, x 99 falls back to column 91, whose
    // two records start at 1001, hence 1002.
    for (const TPointCase& c : points)
        EXPECT_EQ(StripRecordAt(c.X, c.Records, c.Width), c.Record) << c.X << " of " << c.Records;
    // -1 stands for no record, so it must be tested for before the result is used as an index.
    EXPECT_EQ(StripRecordAt(5, 0, 100), -1);
}

TEST(StripNavigation, TheFrameTakesABrightColourThatNoCategoryHas) {
    EXPECT_EQ(StripFrameColor(DefaultColors), 0xFFFFFFu) << "white on the defaults";
    // A copy with white already taken, and a near-white as well, so the choice has to move on to a
    // colour that none of the six entries uses.
    TCategoryColors whiteFirst = DefaultColors;
    whiteFirst[0] = 0xFFFFFF;
    whiteFirst[1] = 0xF0F0F0;
    const uint32_t chosen = StripFrameColor(whiteFirst);
    EXPECT_NE(chosen, 0xFFFFFFu);
    for (uint32_t color : whiteFirst) EXPECT_NE(chosen, color);
}

}  // namespace
