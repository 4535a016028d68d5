// The overview strip on a real window: its columns, its recolouring, its repaints.
#include <gtest/gtest.h>

#include <vector>

#include "category_resources.h"
#include "control_fixture.h"
#include "picture_window.h"
#include "settings_store.h"
#include "strip_columns.h"
#include "vararuvido_ctls.h"

namespace {

// Drives a real strip control by messages and checks two results: the 8-bit picture it keeps in
// memory and the pixels on its window. The usual path is ShowLog to set the records,
// SCALEVIEW_REDRAW to have them counted into columns, then Row or AllPixels to read category
// indices back. Colours, style and frame are changed by messages of their own, and the tests
// compare pictures before and after to show that no recount took place. Categories are shared by
// the process, so they are reset before and after each case. The pick test makes its own strip
// under a parent that records notifications.
class ScaleViewTest : public ::testing::Test {
protected:
    // The controls must be prepared and the categories reset before the dialog is created. The
    // size is measured last, because the tests compute their expected columns from it.
    void SetUp() override {
        PrepareControls();
        ResetCategories();
        // The strip at its place and size in the main dialog: 300 x 11 dialog units, sunken.
        dialog = CreateDialogWithControl(SCALEVIEW_CLASS, 1003, WS_VISIBLE, WS_EX_CLIENTEDGE, 4, 297, 300, 11);
        strip = GetDlgItem(dialog, 1003);
        // These cases check the columns in the slowest block's colour; the stacked bars have their own.
        SendMessageA(strip, SCALEVIEW_SETSTYLE, WPARAM(TStripStyle::WorstBlock), 0);
        // The client area leaves out the sunken border, so its width is the number of columns that
        // can be seen.
        RECT client = {};
        GetClientRect(strip, &client);
        StripWidth = client.right;
        StripHeight = client.bottom;
    }
    void TearDown() override {
        DestroyWindow(dialog);
        ResetCategories();
    }
    // The control keeps a pointer to its record in its window's extra bytes at offset 0, so the
    // reference holds only while the strip exists.
    const TPictureWindowData& Record() const {
        return *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(strip, 0));
    }
    // GDI may batch its drawing, so it is flushed before the bits are read directly. Rows lie
    // Stride bytes apart, which may exceed the width; just the StripWidth visible bytes are
    // copied, one palette index each.
    std::vector<uint8_t> Row(int y) const {
        GdiFlush();
        const TDIB8Picture& picture = *Record().Picture;
        return std::vector<uint8_t>(picture.Bits + y * picture.Stride, picture.Bits + y * picture.Stride + StripWidth);
    }
    // Rows are joined without their padding, so pixel (x, y) is at y * StripWidth + x, the layout
    // ColumnOf reads.
    std::vector<uint8_t> AllPixels() const {
        std::vector<uint8_t> all;
        for (int y = 0; y < StripHeight; ++y) {
            const std::vector<uint8_t> row = Row(y);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }

    HWND dialog = nullptr, strip = nullptr;
    int StripWidth = 0, StripHeight = 0;
};

TEST_F(ScaleViewTest, EveryRecordLandsInAVisibleColumnOfItsGroupsSlowestCategory) {
    // These bounds make 250 and 299 records fit one to a column, while 600 and more need groups of
    // at least two.
    ASSERT_GT(StripWidth, 300);
    ASSERT_LT(StripWidth, 600);
    for (int32_t count : {250, 299, 600, 1000, 1000003}) {
        SCOPED_TRACE(testing::Message() << count << " records in " << StripWidth << " columns");
        // The smallest group whose columns fit: every record lies in a visible column.
        const int32_t group = (count + StripWidth - 1) / StripWidth;
        // Rounded up, so a short last group still gets a column. In a strip 400 wide, 1000 records
        // give groups of (1000 + 399) / 400 = 3 and (1000 + 2) / 3 = 334 columns.
        const int32_t columns = (count + group - 1) / group;
        ASSERT_LE(columns, StripWidth);
        // Fast blocks, a slow first block, and a slow block at the very end of the disk,
        // which must be visible; a negative time never raises its group.
        std::vector<int64_t> times(count, 1000);
        times[0] = 900000;
        times[count - 1] = 100000;
        // The first record of column 1. With groups of one it is alone there, so the column shows
        // how a negative time is classed by itself; in larger groups its neighbours take 1000.
        times[group] = -5000000;
        const std::vector<TScanRecord> records = RecordsWithTimes(times);
        ShowLog(records);
        SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);

        const std::vector<uint8_t> top = Row(0);
        for (int y = 1; y < StripHeight; ++y) ASSERT_EQ(Row(y), top) << "full-height columns";
        EXPECT_EQ(top[0], 5);
        EXPECT_EQ(top[1], 0) << "the negative time's group counts as 0";
        EXPECT_EQ(top[columns - 1], 3) << "the last record";
        // Columns 0, 1 and the last have their own checks above; those between hold nothing but
        // 1000s.
        for (int x = 2; x < columns - 1; ++x) ASSERT_EQ(top[x], 0) << "column " << x;
        for (int x = columns; x < StripWidth; ++x) ASSERT_EQ(top[x], BackgroundIndex) << "no group lands at " << x;
    }
}

TEST_F(ScaleViewTest, NoRecordsLeaveTheStripBlack) {
    // An empty log must still be drawn: with no columns at all, each pixel is background.
    ShowLog({});
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    for (uint8_t index : AllPixels()) ASSERT_EQ(index, BackgroundIndex);
}

TEST_F(ScaleViewTest, RecolouringKeepsTheColumnsAndPaintingNeverRecomputes) {
    // Six records are fewer than the columns, so each has its own: column 5 is the slowest, and
    // column 100, read below, is background.
    const std::vector<TScanRecord> records = RecordsWithTimes({1000, 5000, 20000, 100000, 300000, 900000});
    ShowLog(records);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    const std::vector<uint8_t> before = AllPixels();
    EXPECT_EQ(Row(0)[5], 5);

    Settings.Scheme.Colors[5] = 0x00FFFF00;
    Settings.Scheme.Colors[0] = 0;  // a black category must not take the background with it
    // The resources are rebuilt from the changed colours first; the message then makes the strip
    // take them up.
    RebuildCategoryResources();
    SendMessageA(strip, SCALEVIEW_PALETTECHANGED, 0, 0);
    // The picture holds indices, not colours, so a new palette must leave its bytes as they were.
    EXPECT_EQ(AllPixels(), before) << "no new classification";
    const HDC windowDC = Record().WindowDC;
    EXPECT_EQ(GetPixel(windowDC, 5, 3), COLORREF(0x00FFFF00)) << "shown at once in the new colour";
    Settings.Scheme.Colors[0] = 0x00FFFFFF;
    RebuildCategoryResources();
    SendMessageA(strip, SCALEVIEW_PALETTECHANGED, 0, 0);
    EXPECT_EQ(GetPixel(windowDC, 0, 3), COLORREF(0x00FFFFFF));
    EXPECT_EQ(GetPixel(windowDC, 100, 3), COLORREF(0)) << "the background stays black";

    // A repaint shows the picture as it is, even when the log changed under it.
    const std::vector<TScanRecord> other = RecordsWithTimes(std::vector<int64_t>(50, 900000));
    ShowLog(other);
    InvalidateRect(strip, nullptr, TRUE);
    // UpdateWindow sends the paint at once, so the checks below see its result. A recount here
    // would class the new log's 50 records, turning column 0 from 0 to 5.
    UpdateWindow(strip);
    EXPECT_EQ(AllPixels(), before);
    EXPECT_EQ(GetPixel(windowDC, 5, 3), COLORREF(0x00FFFF00));
}

// A column's pixels, top first.
std::vector<uint8_t> ColumnOf(const std::vector<uint8_t>& pixels, int width, int height, int x) {
    std::vector<uint8_t> column;
    for (int y = 0; y < height; ++y) column.push_back(pixels[size_t(y * width + x)]);
    return column;
}

TEST_F(ScaleViewTest, StackedBarsTellABandFromAScatterAndTheStyleChangesWithoutANewCount) {
    SendMessageA(strip, SCALEVIEW_SETSTYLE, WPARAM(TStripStyle::Stacked), 0);
    // Groups of 300: the first has one slow block, the second a slow band of half its blocks.
    const int32_t group = 300;
    // Exactly 300 records for each visible column, so the strip must choose groups of 300 and fill
    // its whole width.
    std::vector<int64_t> times(size_t(group) * StripWidth, 1000);
    times[17] = 900000;
    for (int32_t i = group; i < group + group / 2; ++i) times[size_t(i)] = 900000;
    const std::vector<TScanRecord> records = RecordsWithTimes(times);
    ShowLog(records);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    const std::vector<uint8_t> stacked = AllPixels();
    // The slowest category is on top. One block in 300 is far less than a pixel but must still get
    // one row. Half the blocks get half the height, rounded up: 8 rows of 15.
    std::vector<uint8_t> scatter(size_t(StripHeight), 0), band(size_t(StripHeight), 0);
    scatter[0] = 5;
    for (int y = 0; y < (StripHeight + 1) / 2; ++y) band[size_t(y)] = 5;  // an odd pixel to the slower
    EXPECT_EQ(ColumnOf(stacked, StripWidth, StripHeight, 0), scatter) << "a red line on top";
    EXPECT_EQ(ColumnOf(stacked, StripWidth, StripHeight, 1), band) << "a tall red column";
    EXPECT_EQ(ColumnOf(stacked, StripWidth, StripHeight, 2), std::vector<uint8_t>(size_t(StripHeight), 0));

    // The other style from the columns kept, even with another log under the strip.
    const std::vector<TScanRecord> other = RecordsWithTimes(std::vector<int64_t>(50, 1000));
    ShowLog(other);
    // A count of the new log would make columns 0 and 1 fast; they stay 5 because the style is
    // applied to the counts already held.
    SendMessageA(strip, SCALEVIEW_SETSTYLE, WPARAM(TStripStyle::WorstBlock), 0);
    const std::vector<uint8_t> worst = AllPixels();
    for (int x : {0, 1})
        EXPECT_EQ(ColumnOf(worst, StripWidth, StripHeight, x), std::vector<uint8_t>(size_t(StripHeight), 5)) << x;
    EXPECT_EQ(ColumnOf(worst, StripWidth, StripHeight, 2), std::vector<uint8_t>(size_t(StripHeight), 0));
    // Going back must give the very same picture, so the change to the other style lost none of
    // the counts.
    SendMessageA(strip, SCALEVIEW_SETSTYLE, WPARAM(TStripStyle::Stacked), 0);
    EXPECT_EQ(AllPixels(), stacked);
}

TEST_F(ScaleViewTest, ThePassesColumnsAreShownInTheStyle) {
    ShowLog(RecordsWithTimes(std::vector<int64_t>(10, 1000)));
    TStripColumn columns[2];
    // One block of 300 in category 3 must show as a single row above category 0. The next column
    // has one category only and is filled by it, however few its blocks.
    columns[0].Count[0] = 299;
    columns[0].Count[3] = 1;
    columns[1].Count[2] = 4;
    SendMessageA(strip, SCALEVIEW_SETSTYLE, WPARAM(TStripStyle::Stacked), 0);
    // The number of columns and a pointer to them. The log's ten records are all fast, so a strip
    // that counted them itself would show 0 in column 2, not background.
    SendMessageA(strip, SCALEVIEW_SHOWCOLUMNS, 2, LPARAM(columns));
    std::vector<uint8_t> first(size_t(StripHeight), 0);
    first[0] = 3;
    EXPECT_EQ(ColumnOf(AllPixels(), StripWidth, StripHeight, 0), first);
    EXPECT_EQ(ColumnOf(AllPixels(), StripWidth, StripHeight, 1), std::vector<uint8_t>(size_t(StripHeight), 2));
    EXPECT_EQ(ColumnOf(AllPixels(), StripWidth, StripHeight, 2), std::vector<uint8_t>(size_t(StripHeight), BackgroundIndex));
    // A count of 0 with a null pointer clears the strip although the log still has records.
    SendMessageA(strip, SCALEVIEW_SHOWCOLUMNS, 0, 0);
    for (uint8_t index : AllPixels()) ASSERT_EQ(index, BackgroundIndex) << "no columns yet";
}

TEST_F(ScaleViewTest, TheFrameOutlinesTheMapsColumnsOnTheWindowAndMovesWithoutARecount) {
    // Groups of 10 records a column.
    const std::vector<TScanRecord> records = RecordsWithTimes(std::vector<int64_t>(size_t(StripWidth) * 10, 1000));
    ShowLog(records);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    const std::vector<uint8_t> bars = AllPixels();
    const HDC windowDC = Record().WindowDC;
    const COLORREF bar = GetPixel(windowDC, 50, 5);
    const COLORREF frame = StripFrameColor(Settings.Scheme.Colors);
    // Were the two colours equal, the checks below could not tell the frame from the bars.
    ASSERT_NE(bar, frame);

    // The first record and the number of records, at 10 to a column: 200 / 10 = 20 to 299 / 10 =
    // 29. The edges go one pixel outside, to 19 and 30.
    SendMessageA(strip, SCALEVIEW_SETFRAME, 200, 100);  // columns 20 to 29
    EXPECT_EQ(GetPixel(windowDC, 19, 5), frame) << "the left edge, just outside the columns";
    EXPECT_EQ(GetPixel(windowDC, 30, 5), frame) << "the right edge";
    EXPECT_EQ(GetPixel(windowDC, 25, 0), frame) << "the top";
    EXPECT_EQ(GetPixel(windowDC, 25, StripHeight - 1), frame) << "the bottom";
    EXPECT_EQ(GetPixel(windowDC, 25, 5), bar) << "the columns inside show";
    EXPECT_EQ(GetPixel(windowDC, 18, 5), bar);
    // The frame is drawn on the window and not into the picture, so it can move without the bars
    // being drawn again.
    EXPECT_EQ(AllPixels(), bars) << "the picture keeps the bars";

    ShowLog(records);  // the same log: a recount would not show, a lost frame would
    SendMessageA(strip, SCALEVIEW_SETFRAME, 0, 10);  // column 0: the edge stays within the strip
    EXPECT_EQ(GetPixel(windowDC, 19, 5), bar) << "the old frame is gone";
    EXPECT_EQ(GetPixel(windowDC, 0, 5), frame);
    EXPECT_EQ(GetPixel(windowDC, 1, 5), frame);
    InvalidateRect(strip, nullptr, TRUE);
    UpdateWindow(strip);
    EXPECT_EQ(GetPixel(windowDC, 1, 5), frame) << "a repaint keeps the frame";
    // A count of 0 takes the frame away, and the bars it covered come back.
    SendMessageA(strip, SCALEVIEW_SETFRAME, 0, 0);
    EXPECT_EQ(GetPixel(windowDC, 1, 5), bar) << "no records shown, no frame";
}

// Presses and drags are sent as messages, and the parent collects the notifications. It needs that
// parent, so it does without the fixture and destroys its strip itself.
TEST(ScaleViewPick, AClickOrADragPicksTheRecordOfItsColumnFromEndToEnd) {
    PrepareControls();
    ResetCategories();
    TTestParent parent;
    const HWND strip = CreateChild(SCALEVIEW_CLASS, parent.Handle(), 1003, WS_VISIBLE, WS_EX_CLIENTEDGE, 8, 8, 500, 18);
    const std::vector<TScanRecord> records = RecordsWithTimes(std::vector<int64_t>(5000, 1000));  // 10 a column
    ShowLog(records);
    parent.Clear();
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 9));
    EXPECT_EQ(GetCapture(), strip) << "a drag goes on past the ends";
    SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 9));
    // The coordinate is a signed 16-bit word: -30 travels as 0xFFE2. Read as unsigned it would be
    // 65506, past the right end, and would pick the last column instead of the first.
    SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-30 & 0xFFFF, 9));
    SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(700, 9));
    SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(700, 9));
    EXPECT_NE(GetCapture(), strip);
    SendMessageA(strip, WM_MOUSEMOVE, 0, MAKELPARAM(100, 9));  // no button: no pick
    // The middle record of the column: 250 * 10 + 5 = 2505. Positions -30 and 700 are held to
    // columns 0 and 499, giving 5 and 499 * 10 + 5 = 4995. The same record is reported again when
    // the mouse moves within its column, and releasing the button adds no fifth notification.
    const int32_t picked[] = {2505, 5, 5, 4995};
    ASSERT_EQ(parent.Notifies.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(parent.Notifies[i].Code, UINT(SCALEVIEWN_PICKED));
        EXPECT_EQ(parent.Notifies[i].IdFrom, UINT_PTR(1003));
        EXPECT_EQ(parent.Notifies[i].From, strip);
        EXPECT_EQ(parent.Notifies[i].Index, picked[i]) << i;
    }
    ShowLog({});
    parent.Clear();
    SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 9));
    SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(250, 9));
    EXPECT_TRUE(parent.Notifies.empty()) << "no records, nothing to pick";
    DestroyWindow(strip);
}

}  // namespace
