// The overview strip on a real window: its columns, its recolouring, its repaints.
#include <gtest/gtest.h>

#include <vector>

#include "category_resources.h"
#include "control_fixture.h"
#include "picture_window.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"

namespace {

class ScaleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareControls();
        ResetCategories();
        // The strip at its place and size in the main dialog: 300 x 11 dialog units, sunken.
        dialog = CreateDialogWithControl(SCALEVIEW_CLASS, 1003, WS_VISIBLE, WS_EX_CLIENTEDGE, 4, 297, 300, 11);
        strip = GetDlgItem(dialog, 1003);
        RECT client = {};
        GetClientRect(strip, &client);
        StripWidth = client.right;
        StripHeight = client.bottom;
    }
    void TearDown() override {
        DestroyWindow(dialog);
        ResetCategories();
    }
    const TPictureWindowData& Record() const {
        return *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(strip, 0));
    }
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

    HWND dialog = nullptr, strip = nullptr;
    int StripWidth = 0, StripHeight = 0;
};

TEST_F(ScaleViewTest, EveryRecordLandsInAVisibleColumnOfItsGroupsSlowestCategory) {
    ASSERT_GT(StripWidth, 300);
    ASSERT_LT(StripWidth, 600);
    for (int32_t count : {250, 299, 600, 1000, 1000003}) {
        SCOPED_TRACE(testing::Message() << count << " records in " << StripWidth << " columns");
        // The smallest group whose columns fit: every record lies in a visible column.
        const int32_t group = (count + StripWidth - 1) / StripWidth;
        const int32_t columns = (count + group - 1) / group;
        ASSERT_LE(columns, StripWidth);
        // Fast blocks, a slow first block, and a slow block at the very end of the disk,
        // which must be visible; a negative time never raises its group.
        std::vector<int64_t> times(count, 1000);
        times[0] = 900000;
        times[count - 1] = 100000;
        times[group] = -5000000;
        const std::vector<TScanRecord> records = RecordsWithTimes(times);
        ShowLog(records);
        SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);

        const std::vector<uint8_t> top = Row(0);
        for (int y = 1; y < StripHeight; ++y) ASSERT_EQ(Row(y), top) << "full-height columns";
        EXPECT_EQ(top[0], 5);
        EXPECT_EQ(top[1], 0) << "the negative time's group counts as 0";
        EXPECT_EQ(top[columns - 1], 3) << "the last record";
        for (int x = 2; x < columns - 1; ++x) ASSERT_EQ(top[x], 0) << "column " << x;
        for (int x = columns; x < StripWidth; ++x) ASSERT_EQ(top[x], BackgroundIndex) << "no group lands at " << x;
    }
}

TEST_F(ScaleViewTest, NoRecordsLeaveTheStripBlack) {
    ShowLog({});
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    for (uint8_t index : AllPixels()) ASSERT_EQ(index, BackgroundIndex);
}

TEST_F(ScaleViewTest, RecolouringKeepsTheColumnsAndPaintingNeverRecomputes) {
    const std::vector<TScanRecord> records = RecordsWithTimes({1000, 5000, 20000, 100000, 300000, 900000});
    ShowLog(records);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    const std::vector<uint8_t> before = AllPixels();
    EXPECT_EQ(Row(0)[5], 5);

    Settings.Scheme.Colors[5] = 0x00FFFF00;
    Settings.Scheme.Colors[0] = 0;  // a black category must not take the background with it
    RebuildCategoryResources();
    SendMessageA(strip, SCALEVIEW_PALETTECHANGED, 0, 0);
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
    UpdateWindow(strip);
    EXPECT_EQ(AllPixels(), before);
    EXPECT_EQ(GetPixel(windowDC, 5, 3), COLORREF(0x00FFFF00));
}

}  // namespace
