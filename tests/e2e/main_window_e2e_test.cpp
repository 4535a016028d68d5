// The real program with a sample log, used with the pointer and the keyboard
// through the X display, as a technician would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "categories.h"
#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "strip_columns.h"
#include "test_support.h"
#include "view_layout.h"

namespace {

constexpr int64_t SampleRecords = 250000;
constexpr int StartBlockSize = 6;  // the default

class MainWindowByHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document in the way
        path_ = dir_.File("sample.bin");
        SampleLogOptions options;
        options.RecordCount = SampleRecords;
        ASSERT_TRUE(WriteSampleLog(path_, options));
        run_ = std::make_unique<TProgramRun>(std::vector<std::string>{path_});
        main_ = run_->WaitForWindow(std::string(" - ") + ProgramTitle, true);
        ASSERT_TRUE(main_);
        view_ = GetDlgItem(main_, IDC_BLOCK_VIEW);
        RECT client = {};
        GetClientRect(view_, &client);
        blocksPerRow_ = client.right / StartBlockSize;
        pageRows_ = client.bottom / StartBlockSize / 2;
        ASSERT_GT(blocksPerRow_, 10);
    }
    void TearDown() override {
        run_.reset();
        DeleteConfigKey();
    }

    std::string Text(int id) const { return DialogItemText(main_, id); }
    bool WaitForText(int id, const std::string& text) {
        return WaitUntil([&] { return Text(id) == text; });
    }

    // Moves the pointer onto block (column, row) of the first page, then does more.
    void AtBlock(int column, int row, const std::string& then = "") {
        const POINT p = ScreenPoint(view_, column * StartBlockSize + 2, row * StartBlockSize + 2);
        SendRealInput("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + then);
    }
    // A click on the map gives the window the keyboard focus; once the
    // program has seen it (the block is selected), the keys follow.
    void Keys(const std::string& keys) {
        AtBlock(1, 1, "click 1");
        ASSERT_TRUE(WaitForText(IDC_SELECTED_LBA, LbaOf(blocksPerRow_ + 1))) << Text(IDC_SELECTED_LBA);
        SendRealInput("key " + keys);
    }

    std::string LbaOf(int64_t index) const { return std::to_string(SampleLba(index)); }
    std::string TimeOf(int64_t index) const { return MillisecondsText(SampleTime(1, index), ","); }

    // The program has ended by itself with code 0 and saved BlockSize.
    void ExpectExitSaving(int32_t blockSize) {
        EXPECT_EQ(run_->WaitForExit(), 0u);
        const TRegValues values = ReadConfigValues();
        ASSERT_TRUE(values.count("BlockSize"));
        EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(uint32_t(blockSize)));
    }

    // Where the close box is: found by asking the window, as the system does.
    POINT CloseBox() const {
        RECT frame = {};
        GetWindowRect(main_, &frame);
        for (int y = frame.top; y < frame.top + 40; ++y)
            for (int x = frame.right - 1; x > frame.right - 60; --x)
                if (SendMessageA(main_, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 3, y + 3};
        return {-1, -1};
    }

    TTempDir dir_;
    std::string path_;
    std::unique_ptr<TProgramRun> run_;
    HWND main_ = nullptr, view_ = nullptr;
    int blocksPerRow_ = 0, pageRows_ = 0;
};

TEST_F(MainWindowByHandTest, StartsWithTheLogInCaptionAndPanel) {
    ASSERT_TRUE(WaitForCounted(main_));
    EXPECT_EQ(WindowText(main_), "sample.bin - " + std::string(ProgramTitle));
    EXPECT_EQ(Text(IDC_TOTAL), std::to_string(SampleRecords));
    EXPECT_FALSE(Text(IDC_HEADER_EDIT).empty());
    int64_t sum = 0;
    for (int i = 0; i < CategoryCount; ++i) {
        sum += std::stoll(Text(IDC_COUNT_1 + 2 * i));
        const std::string share = Text(IDC_SHARE_1 + i);
        EXPECT_EQ(share.find('.'), share.size() - 2) << "one decimal after a point: " << share;
    }
    EXPECT_EQ(sum, SampleRecords);
    EXPECT_EQ(Text(IDC_TOP_LBA), LbaOf(0));
}

TEST_F(MainWindowByHandTest, HoverAndClickShowTheirBlocks) {
    AtBlock(3, 2);
    const int64_t hovered = 2 * blocksPerRow_ + 3;
    EXPECT_TRUE(WaitForText(IDC_HOVER_LBA, LbaOf(hovered))) << Text(IDC_HOVER_LBA);
    EXPECT_EQ(Text(IDC_HOVER_TIME), TimeOf(hovered));
    EXPECT_EQ(Text(IDC_SELECTED_LBA), "");

    AtBlock(7, 5, "click 1");
    const int64_t clicked = 5 * blocksPerRow_ + 7;
    EXPECT_TRUE(WaitForText(IDC_SELECTED_LBA, LbaOf(clicked))) << Text(IDC_SELECTED_LBA);
    EXPECT_EQ(Text(IDC_SELECTED_TIME), TimeOf(clicked));
    EXPECT_EQ(Text(IDC_HOVER_LBA), LbaOf(clicked)) << "the move there hovered it first";
}

TEST_F(MainWindowByHandTest, PageDownAndTheWheelMoveTheWindowField) {
    Keys("Next");
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(int64_t(pageRows_) * blocksPerRow_))) << Text(IDC_TOP_LBA);
    AtBlock(1, 1, "click 5");  // one notch down: one more page
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(int64_t(2 * pageRows_) * blocksPerRow_))) << Text(IDC_TOP_LBA);
    AtBlock(1, 1, "click 4");
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(int64_t(pageRows_) * blocksPerRow_))) << Text(IDC_TOP_LBA);
}

TEST_F(MainWindowByHandTest, AClickOnTheStripsMiddleBringsTheMiddleOfTheLogIntoView) {
    const HWND strip = GetDlgItem(main_, IDC_SCALE_VIEW);
    RECT stripClient = {}, mapClient = {};
    GetClientRect(strip, &stripClient);
    GetClientRect(view_, &mapClient);
    const TViewLayout layout = ComputeViewLayout(mapClient.right, mapClient.bottom, StartBlockSize, SampleRecords);
    const int32_t picked = StripRecordAt(stripClient.right / 2, SampleRecords, stripClient.right);
    const int64_t first =
        int64_t(CentredTopRow(picked, layout.BlocksPerRow, layout.VisibleRows, layout.MaxTopRow)) * layout.BlocksPerRow;
    ASSERT_LE(first, SampleRecords / 2);
    ASSERT_GT(first + layout.VisibleBlocks, SampleRecords / 2) << "the middle of the log is then in view";
    const POINT middle = ScreenPoint(strip, stripClient.right / 2, stripClient.bottom / 2);
    SendRealInput("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 1");
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(first))) << Text(IDC_TOP_LBA);

    // A drag on past the right end takes the map to its last rows.
    const POINT past = ScreenPoint(strip, stripClient.right + 40, stripClient.bottom / 2);
    SendRealInput("mousedown 1 mousemove " + std::to_string(past.x) + " " + std::to_string(past.y) + " mouseup 1");
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(int64_t(layout.MaxTopRow) * layout.BlocksPerRow))) << Text(IDC_TOP_LBA);
}

TEST_F(MainWindowByHandTest, F3JumpsToTheNextBlockOfCategoryThree) {
    // The first category 3 block from the row below the top one.
    int64_t expected = blocksPerRow_;
    while (expected < SampleRecords && ClassifyTime(SampleTime(1, expected), DefaultBounds) != 2) ++expected;
    ASSERT_LT(expected, SampleRecords);
    Keys("F3");
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, LbaOf(expected))) << Text(IDC_TOP_LBA);
}

TEST_F(MainWindowByHandTest, KeypadPlusZoomsEscapeDoesNothingAltXExits) {
    Keys("KP_Add Escape");
    // A hover after the keys is seen only once they have been handled.
    AtBlock(6, 0);  // x = 38: block 6 at a pitch of 6, block 5 at 7
    EXPECT_TRUE(WaitForText(IDC_HOVER_LBA, LbaOf(5))) << "the map was zoomed to 7: " << Text(IDC_HOVER_LBA);
    EXPECT_TRUE(IsWindowVisible(main_)) << "Esc left the window open";
    SendRealInput("key alt+x");  // the window still has the focus
    ExpectExitSaving(StartBlockSize + 1);
}

TEST_F(MainWindowByHandTest, TheCloseBoxExitsAndSavesTheZoom) {
    Keys("KP_Add KP_Add");
    const POINT close = CloseBox();
    ASSERT_GE(close.x, 0) << "no close box found";
    AtBlock(6, 0);  // x = 38: block 4 at a pitch of 8
    ASSERT_TRUE(WaitForText(IDC_HOVER_LBA, LbaOf(4)));
    SendRealInput("mousemove " + std::to_string(close.x) + " " + std::to_string(close.y) + " click 1");
    ExpectExitSaving(StartBlockSize + 2);
}

TEST_F(MainWindowByHandTest, AltF4ExitsAndSavesTheZoom) {
    Keys("KP_Subtract");
    AtBlock(6, 0);  // x = 38: block 7 at a pitch of 5
    ASSERT_TRUE(WaitForText(IDC_HOVER_LBA, LbaOf(7)));
    SendRealInput("key alt+F4");
    ExpectExitSaving(StartBlockSize - 1);
}

}  // namespace
