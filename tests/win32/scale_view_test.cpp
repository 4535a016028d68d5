// The overview strip on a real window: its columns, its recolouring, its repaints.
#include <gtest/gtest.h>

#include <vector>

#include "category_resources.h"
#include "control_fixture.h"
#include "picture_window.h"
#include "vararuvido_ctls.h"

namespace {

// The main dialog's strip: 300 x 11 dialog units less the sunken edge.
constexpr int StripWidth = 597, StripHeight = 18;

class ScaleViewTest : public ::testing::Test {
protected:
    // The bounds and colours are globals, so they are set and the resources rebuilt from them
    // before the strip exists. TearDown restores the colours because the recolouring test changes
    // them.
    void SetUp() override {
        PrepareControls();
        CategoryBounds = DefaultBounds;
        CategoryColors = DefaultColors;
        RebuildCategoryResources();
        strip = CreateChild(SCALEVIEW_CLASS, parent.Handle(), 1003, WS_VISIBLE, WS_EX_CLIENTEDGE, 10, 10, StripWidth,
                            StripHeight);
    }
    void TearDown() override {
        DestroyWindow(strip);
        CategoryColors = DefaultColors;
        RebuildCategoryResources();
    }
    // The window keeps the pointer to its record in its extra bytes at offset 0, so this works
    // only while the strip exists.
    const TPictureWindowData& Record() const {
        return *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(strip, 0));
    }
    // GDI may batch drawing, so it is flushed before the bitmap's memory is read directly. Rows
    // lie Stride bytes apart, but only StripWidth bytes are copied, which keeps any padding out of
    // the comparisons. y must be below StripHeight.
    std::vector<uint8_t> Row(int y) const {
        GdiFlush();
        const TDIB8Picture& picture = *Record().Picture;
        return std::vector<uint8_t>(picture.Bits + y * picture.Stride, picture.Bits + y * picture.Stride + StripWidth);
    }
    std::vector<uint8_t> AllPixels() const {
        std::vector<uint8_t> all;
        for (int y = 0; y < StripHeight; ++y) {
            const std::vector<uint8_t> row = Row(y);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }

    TTestParent parent{0, 0, 640, 60};
    HWND strip = nullptr;
};

TEST_F(ScaleViewTest, EveryRecordLandsInAVisibleColumnOfItsGroupsSlowestCategory) {
    struct TCase {
        int32_t Records, Group, Columns;
    };
    // Group is the record count divided by the 597 columns, rounded up: 600 records need 2 per
    // column and fill 300, while 1000003 need 1676 and fill 597, the last column holding only 1107
    // records.
    const TCase cases[] = {{250, 1, 250}, {299, 1, 299}, {600, 2, 300}, {1000, 2, 500}, {1000003, 1676, 597}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Records);
        // Fast blocks, a slow first block, and a slow block at the very end of the disk,
        // which must be visible; a negative time never raises its group.
        std::vector<int64_t> times(c.Records, 1000);
        // With the default bounds 1000 falls in category 0, 900000 in category 5 and 100000 in
        // category 3.
        times[0] = 900000;
        times[c.Records - 1] = 100000;
        // Index Group is the first record of column 1. With a group of 1 it is the only record
        // there, so the column shows what a negative time alone gives.
        times[c.Group] = -5000000;
        const std::vector<TScanRecord> records = RecordsWithTimes(times);
        ShowLog(records);
        SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);

        const std::vector<uint8_t> top = Row(0);
        for (int y = 1; y < StripHeight; ++y) ASSERT_EQ(Row(y), top) << "full-height columns";
        EXPECT_EQ(top[0], 5);
        EXPECT_EQ(top[1], 0) << "the negative time's group counts as 0";
        EXPECT_EQ(top[c.Columns - 1], 3) << "the last record";
        for (int x = 2; x < c.Columns - 1; ++x) ASSERT_EQ(top[x], 0) << "column " << x;
        for (int x = c.Columns; x < StripWidth; ++x) ASSERT_EQ(top[x], BackgroundIndex) << "no group lands at " << x;
    }
}

TEST_F(ScaleViewTest, NoRecordsLeaveTheStripBlack) {
    ShowLog({});
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    for (uint8_t index : AllPixels()) ASSERT_EQ(index, BackgroundIndex);
}

TEST_F(ScaleViewTest, RecolouringKeepsTheColumnsAndPaintingNeverRecomputes) {
    // One time for each category, so with one record per column the columns 0 to 5 hold the
    // indexes 0 to 5.
    const std::vector<TScanRecord> records = RecordsWithTimes({1000, 5000, 20000, 100000, 300000, 900000});
    ShowLog(records);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    const std::vector<uint8_t> before = AllPixels();
    EXPECT_EQ(Row(0)[5], 5);

    // A COLORREF is 0x00BBGGRR, so this is full blue and green without red.
    CategoryColors[5] = 0x00FFFF00;
    CategoryColors[0] = 0;  // a black category must not take the background with it
    RebuildCategoryResources();
    SendMessageA(strip, SCALEVIEW_PALETTECHANGED, 0, 0);
    // The bitmap holds category indexes, not colours: a new palette changes what is shown and
    // leaves the bytes alone.
    EXPECT_EQ(AllPixels(), before) << "no new classification";
    const HDC windowDC = Record().WindowDC;
    EXPECT_EQ(GetPixel(windowDC, 5, 3), COLORREF(0x00FFFF00)) << "shown at once in the new colour";
    CategoryColors[0] = 0x00FFFFFF;
    RebuildCategoryResources();
    SendMessageA(strip, SCALEVIEW_PALETTECHANGED, 0, 0);
    EXPECT_EQ(GetPixel(windowDC, 0, 3), COLORREF(0x00FFFFFF));
    EXPECT_EQ(GetPixel(windowDC, 100, 3), COLORREF(0)) << "the background stays black";

    // A repaint shows the picture as it is, even when the log changed under it.
    const std::vector<TScanRecord> other = RecordsWithTimes(std::vector<int64_t>(50, 900000));
    ShowLog(other);
    InvalidateRect(strip, nullptr, TRUE);
    // UpdateWindow has the paint done before it returns, so the checks below see its result.
    UpdateWindow(strip);
    EXPECT_EQ(AllPixels(), before);
    EXPECT_EQ(GetPixel(windowDC, 5, 3), COLORREF(0x00FFFF00));
}

}  // namespace
