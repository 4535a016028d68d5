// The block map's layout, scroll steps and hit test.
#include "view_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewLayout, GridFollowsViewSizeBlockSizeAndRecordCount) {
    struct TCase {
        int32_t Width, Height, Block, Records;
        int32_t PerRow, Rows, Visible, GridW, GridH, MaxTop, Page;
    };
    const TCase cases[] = {
        // The main dialog's view at the smallest pitch: 21,900 squares fill it exactly.
        {600, 587, 4, 21900, 150, 146, 146, 600, 584, 0, 73},
        {600, 587, 6, 100000, 100, 1000, 97, 600, 582, 903, 48},
        {600, 587, 6, 100001, 100, 1001, 97, 600, 582, 904, 48},  // a partly filled last row
        {600, 587, 8, 100000, 75, 1334, 73, 600, 584, 1261, 36},
        {301, 40, 32, 10, 9, 2, 1, 288, 32, 1, 0},      // one visible row: no page steps
        {600, 587, 6, 0, 100, 1, 97, 600, 582, 0, 48},  // no records: one empty row
        {20, 20, 32, 3, 1, 3, 0, 32, 0, 3, 0},          // narrower than a block: one column, not a division by zero
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " pitch " << c.Block << ", " << c.Records);
        const TViewLayout layout = ComputeViewLayout(c.Width, c.Height, c.Block, c.Records);
        EXPECT_EQ(layout.BlocksPerRow, c.PerRow);
        EXPECT_EQ(layout.RowCount, c.Rows);
        EXPECT_EQ(layout.VisibleRows, c.Visible);
        EXPECT_EQ(layout.VisibleBlocks, c.Visible * c.PerRow);
        EXPECT_EQ(layout.GridWidth, c.GridW);
        EXPECT_EQ(layout.GridHeight, c.GridH);
        EXPECT_EQ(layout.MaxTopRow, c.MaxTop);
        EXPECT_EQ(layout.PageRows, c.Page);
        EXPECT_EQ(layout.CellSize, c.Block - 1);
    }
}

TEST(ViewLayout, ShownRecordsStartAtTheTopRowAndEndWithTheLogOrTheView) {
    const struct {
        int32_t TopRow, Records;
        TShownRecords Shown;
    } cases[] = {
        {0, 1000, {0, 300}},    // the whole view
        {3, 1000, {30, 300}},   // from the top row's first block
        {0, 120, {0, 120}},     // a log shorter than the view
        {9, 100, {90, 10}},     // its last row
        {0, 0, {0, 0}},         // no records
    };
    for (const auto& c : cases) {
        TMapLayout layout;
        static_cast<TViewLayout&>(layout) = ComputeViewLayout(100, 300, 10, c.Records);
        layout.TopRow = c.TopRow;
        const TShownRecords shown = ShownRecords(layout, c.Records);
        EXPECT_EQ(shown.First, c.Shown.First) << c.TopRow << ", " << c.Records;
        EXPECT_EQ(shown.Count, c.Shown.Count) << c.TopRow << ", " << c.Records;
    }
}

TEST(ViewLayout, ScrollStepsStayWithinTheRange) {
    struct TCase {
        int32_t Code, Top, Page, Track, Expected;
    };
    const int32_t max = 100;
    const TCase cases[] = {
        {ScrollLineUp, 0, 10, 0, 0},          {ScrollLineUp, 50, 10, 0, 49},     {ScrollLineDown, 50, 10, 0, 51},
        {ScrollLineDown, max, 10, 0, max},    {ScrollPageUp, 5, 10, 0, 0},       {ScrollPageUp, 50, 10, 0, 40},
        {ScrollPageDown, 95, 10, 0, max},     {ScrollPageDown, 50, 10, 0, 60},   {ScrollPageDown, 50, 0, 0, 50},
        {ScrollPageUp, 50, 0, 0, 50},         {ScrollTop, 50, 10, 0, 0},         {ScrollBottom, 50, 10, 0, max},
        {ScrollThumbPosition, 50, 10, 7, 50}, {ScrollEnd, 50, 10, 7, 50},        {99, 50, 10, 7, 50},
        {ScrollThumbTrack, 50, 10, 7, 7},     {ScrollThumbTrack, 50, 10, -3, 0}, {ScrollThumbTrack, 50, 10, 500, max},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScrolledTopRow(c.Code, c.Top, max, c.Page, c.Track), c.Expected)
            << "code " << c.Code << " from " << c.Top;
    // Past 65,535 rows the thumb's full position still lands on its row.
    EXPECT_EQ(ScrolledTopRow(ScrollThumbTrack, 0, 7000000, 48, 6999999), 6999999);
}

TEST(ViewLayout, RelayoutKeepsTheFirstBlocksRow) {
    // Pitch 6 to 8 on 600 pixels: 100 to 75 blocks a row; block 900 was first.
    EXPECT_EQ(RowOfFirstBlock(9, 100, 75), 12);
    EXPECT_EQ(ClampRow(RowOfFirstBlock(9, 100, 75), 10), 10);
    EXPECT_EQ(ClampRow(-4, 10), 0);
    EXPECT_EQ(ClampRow(int64_t(1) << 40, 10), 10);
}

TEST(ViewLayout, ABlockIsCentredWithinTheRange) {
    struct TCase {
        int64_t Index;
        int32_t BlocksPerRow, VisibleRows, MaxTopRow, TopRow;
    };
    const TCase cases[] = {
        {5000, 100, 10, 900, 46},  // row 50, four rows above it and five below
        {5000, 100, 11, 900, 45},  // row 50 in the middle of eleven
        {50, 100, 10, 900, 0},     // near the start
        {99999, 100, 10, 990, 990},  // near the end
        {7, 100, 1, 900, 0}, {700, 100, 1, 900, 7}, {700, 0, 0, 900, 700},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CentredTopRow(c.Index, c.BlocksPerRow, c.VisibleRows, c.MaxTopRow), c.TopRow) << c.Index;
}

TEST(ViewLayout, PointsHitTheirSquareIncludingItsGaps) {
    // Pitch 6, 10 blocks a row, 4 rows shown, 35 records: the last row holds 5.
    const TViewLayout layout = ComputeViewLayout(62, 26, 6, 35);
    ASSERT_EQ(layout.GridWidth, 60);
    ASSERT_EQ(layout.GridHeight, 24);
    struct TCase {
        int32_t Top, X, Y;
        TBlockHit Hit;
        int32_t Index;
    };
    const TCase cases[] = {
        {0, 0, 0, TBlockHit::Block, 0},      {0, 5, 5, TBlockHit::Block, 0},  // the gap pixels of block 0
        {0, 6, 0, TBlockHit::Block, 1},      {0, 59, 17, TBlockHit::Block, 29},     {0, 24, 18, TBlockHit::Block, 34},
        {0, 30, 18, TBlockHit::NoBlock, -1},                                      // the rest of the last row
        {0, 60, 0, TBlockHit::Outside, -1},  {0, 0, 24, TBlockHit::Outside, -1},  // right of and below the grid
        {0, 61, 25, TBlockHit::Outside, -1}, {0, 60000, 3, TBlockHit::Outside, -1}, {1, 0, 0, TBlockHit::Block, 10},
        {1, 4, 12, TBlockHit::Block, 30},    {1, 0, 18, TBlockHit::NoBlock, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.Top << " at " << c.X << "," << c.Y);
        const TBlockAt at =
            BlockAtPoint(c.X, c.Y, layout.GridWidth, layout.GridHeight, 6, layout.BlocksPerRow, c.Top, 35);
        EXPECT_EQ(at.Hit, c.Hit);
        EXPECT_EQ(at.Index, c.Index);
    }
}

// The frame lies two pixels around the square, over its gap and the
// neighbours' edges; a block off screen or past the log has none.
TEST(ViewLayout, TheSelectionFrameSurroundsItsSquareOnScreenOnly) {
    TMapLayout layout;
    static_cast<TViewLayout&>(layout) = ComputeViewLayout(62, 26, 6, 35);  // 10 a row, 4 rows shown, cells of 5
    const struct {
        int32_t Top, Index;
        TRect Frame;
    } cases[] = {
        {0, 0, {-2, -2, 7, 7}},    {0, 13, {16, 4, 25, 13}}, {0, 34, {22, 16, 31, 25}},
        {1, 10, {-2, -2, 7, 7}},   {1, 9, {}},  // scrolled above the top row
        {0, 35, {}},               {0, -1, {}},  // past the log, none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.Top << ", block " << c.Index);
        layout.TopRow = c.Top;
        const TRect frame = SelectionFrameRect(layout, 6, c.Index, 35);
        EXPECT_TRUE(frame == c.Frame) << frame.Left << "," << frame.Top << "-" << frame.Right << "," << frame.Bottom;
    }
    TMapLayout tall;
    static_cast<TViewLayout&>(tall) = ComputeViewLayout(62, 26, 6, 100);
    EXPECT_TRUE(SelectionFrameRect(tall, 6, 40, 100).Empty()) << "below the rows shown";
}

}  // namespace
