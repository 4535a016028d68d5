// The main window by real input on a large display: sized by its frame,
// maximized, kept over a restart, and the selected block framed on screen
// after Go to LBA and F6. Runs on a display and in a prefix of its own
// (tests/e2e/window_size_test.sh): the frame needs room beyond 1280 x 1024.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "categories.h"
#include "exe_driver.h"
#include "frame_color.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

constexpr int64_t SampleRecords = 400000;
constexpr int BlockSize = 6;  // the default
constexpr int WantedWidth = 1600, WantedHeight = 1000;

// What the map shows: its columns and rows at the default pitch.
struct TGrid {
    int Columns = 0, Rows = 0;
};

class WindowByHandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document in the way
    }
    static void TearDownTestSuite() { DeleteConfigKey(); }

    void SetUp() override {
        path_ = dir_.File("sample.bin");
        SampleLogOptions options;
        options.RecordCount = SampleRecords;
        ASSERT_TRUE(WriteSampleLog(path_, options));
    }
    void TearDown() override { run_.reset(); }

    void Start() {
        run_ = std::make_unique<TProgramRun>(std::vector<std::string>{path_});
        main_ = run_->WaitForWindow(std::string(" - ") + ProgramTitle, true);
        ASSERT_TRUE(main_);
        view_ = GetDlgItem(main_, IDC_BLOCK_VIEW);
        ASSERT_TRUE(WaitForCounted(main_));
    }
    void Exit() {
        SendRealInput("key alt+x");
        EXPECT_EQ(run_->WaitForExit(), 0u);
        run_.reset();
    }

    std::string Text(int id) const { return DialogItemText(main_, id); }
    bool WaitForText(int id, const std::string& text) {
        return WaitUntil([&] { return Text(id) == text; });
    }
    TGrid Grid() const {
        RECT client = {};
        GetClientRect(view_, &client);
        return {client.right / BlockSize, client.bottom / BlockSize};
    }
    SIZE WindowSize() const {
        RECT frame = {};
        GetWindowRect(main_, &frame);
        return {frame.right - frame.left, frame.bottom - frame.top};
    }
    // The outermost point of a corner of the sizing frame, as the system hit-tests it.
    POINT Corner(LRESULT what) const {
        RECT frame = {};
        GetWindowRect(main_, &frame);
        const bool right = what == HTBOTTOMRIGHT;
        const int x0 = right ? frame.right - 1 : frame.left, y0 = right ? frame.bottom - 1 : frame.top;
        const int step = right ? -1 : 1;
        for (int d = 0; d < 20; ++d)
            if (SendMessageA(main_, WM_NCHITTEST, 0, MAKELPARAM(x0 + step * d, y0 + step * d)) == what)
                return {x0 + step * d, y0 + step * d};
        return {-1, -1};
    }
    // Drags a corner with the pointer to (x, y), in two moves.
    void DragCorner(LRESULT what, int x, int y) {
        const POINT from = Corner(what);
        ASSERT_GE(from.x, 0) << "no sizing frame";
        const int dx = x - from.x, dy = y - from.y;
        const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
        SendRealInput("mousemove " + at(from.x, from.y) + " mousedown 1");
        SendRealInput("mousemove " + at(from.x + dx / 2, from.y + dy / 2));
        // The size loop takes the last move it has seen when the button goes up: a pause lets it see it.
        SendRealInput("mousemove " + at(from.x + dx, from.y + dy) + " sleep 0.5 mouseup 1");
    }
    POINT CaptionButton(LRESULT what) const {
        RECT frame = {};
        GetWindowRect(main_, &frame);
        // Only what is on the screen can be clicked (Wine puts a maximized window's caption above it).
        const int top = std::max<int>(frame.top, 0), right = std::min<int>(frame.right, GetSystemMetrics(SM_CXSCREEN));
        for (int y = top; y < top + 40; ++y)
            for (int x = right - 1; x > right - 120; --x)
                if (SendMessageA(main_, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == what) return {x - 2, y + 3};
        return {-1, -1};
    }
    // The visible controls right of the map, each given to visit(child, place).
    template <class TVisit>
    int VisitPanel(TVisit&& visit) const {
        RECT map = {};
        GetWindowRect(view_, &map);
        int panel = 0;
        for (HWND child = GetWindow(main_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT place = {};
            GetWindowRect(child, &place);
            if (place.left < map.right || !IsWindowVisible(child)) continue;
            ++panel;
            visit(child, place);
        }
        return panel;
    }
    // Every control right of the map lies whole in the client area, once
    // the new size has reached them all (the map moves first: a busy
    // machine shows the panel's controls still on their way).
    void ExpectPanelWhole() const {
        int panel = 0;
        EXPECT_TRUE(WaitUntil([&] { return (panel = VisitPanel([](HWND, const RECT&) {})) > 40; }))
            << "the panel's controls: " << panel;
        RECT client = {};
        GetClientRect(main_, &client);
        MapWindowPoints(main_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        VisitPanel([&](HWND child, const RECT& place) {
            EXPECT_TRUE(place.left >= client.left && place.right <= client.right && place.top >= client.top &&
                        place.bottom <= client.bottom)
                << "control " << GetDlgCtrlID(child) << " is cut off";
        });
    }
    // Whether block index's frame is on screen, with the map at top row topRow.
    bool FramedOnScreen(int64_t index, int64_t topRow) const {
        const TGrid grid = Grid();
        const int x = int(index % grid.Columns) * BlockSize, y = int(index / grid.Columns - topRow) * BlockSize;
        const uint32_t frame = FrameColorAgainst(DefaultColors.data(), DefaultColors.size());
        const HDC screen = GetDC(nullptr);
        const POINT left = ScreenPoint(view_, x - 1, y + 2), right = ScreenPoint(view_, x + BlockSize, y + 2);
        const bool framed = GetPixel(screen, left.x, left.y) == frame && GetPixel(screen, right.x, right.y) == frame;
        ReleaseDC(nullptr, screen);
        return framed;
    }

    TTempDir dir_;
    std::string path_;
    std::unique_ptr<TProgramRun> run_;
    HWND main_ = nullptr, view_ = nullptr;
};

TEST_F(WindowByHandTest, SizedMaximizedKeptOverARestartAndTheSelectionFramed) {
    Start();
    const TGrid smallest = Grid();
    const SIZE start = WindowSize();
    ASSERT_LT(start.cx, WantedWidth);

    // The corners of the sizing frame dragged out to 1600 x 1000 on the
    // screen: the top left one as far as needed, then the bottom right one.
    RECT frame = {};
    GetWindowRect(main_, &frame);
    const int left = std::clamp<int>(frame.left, 0, GetSystemMetrics(SM_CXSCREEN) - WantedWidth);
    const int top = std::clamp<int>(frame.top, 0, GetSystemMetrics(SM_CYSCREEN) - WantedHeight);
    if (left != frame.left || top != frame.top) {
        DragCorner(HTTOPLEFT, left, top);
        ASSERT_TRUE(WaitUntil([&] {
            GetWindowRect(main_, &frame);
            return frame.left == left && frame.top == top;
        })) << frame.left << "," << frame.top;
    }
    DragCorner(HTBOTTOMRIGHT, left + WantedWidth - 1, top + WantedHeight - 1);
    ASSERT_TRUE(WaitUntil([&] { return WindowSize().cx == WantedWidth && WindowSize().cy == WantedHeight; }))
        << WindowSize().cx << " x " << WindowSize().cy;
    const TGrid sized = Grid();
    EXPECT_GT(sized.Columns, smallest.Columns);
    EXPECT_GT(sized.Rows, smallest.Rows);
    ExpectPanelWhole();
    EXPECT_TRUE(WaitForText(IDC_TOP_LBA, std::to_string(SampleLba(0))));
    RECT sizedPlace = {};
    GetWindowRect(main_, &sizedPlace);
    Exit();

    Start();
    RECT place = {};
    GetWindowRect(main_, &place);
    EXPECT_TRUE(EqualRect(&place, &sizedPlace)) << "the size and the place survive a restart: " << place.left << ","
                                                << place.top << " " << WindowSize().cx << " x " << WindowSize().cy;
    EXPECT_EQ(Grid().Columns, sized.Columns);

    const POINT maximize = CaptionButton(HTMAXBUTTON);
    ASSERT_GE(maximize.x, 0) << "no maximize box";
    SendRealInput("mousemove " + std::to_string(maximize.x) + " " + std::to_string(maximize.y) + " click 1");
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(main_) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return Grid().Columns > sized.Columns; }));
    EXPECT_GT(Grid().Rows, sized.Rows);
    const TGrid maximized = Grid();
    ExpectPanelWhole();

    // "Курсор:" follows the pointer on the map and is cleared when it leaves.
    const POINT onMap = ScreenPoint(view_, 3 * BlockSize + 2, 2 * BlockSize + 2);
    SendRealInput("mousemove " + std::to_string(onMap.x) + " " + std::to_string(onMap.y) + " click 1");
    const int64_t hovered = 2 * Grid().Columns + 3;
    EXPECT_TRUE(WaitForText(IDC_HOVER_LBA, std::to_string(SampleLba(hovered))));
    EXPECT_TRUE(WaitUntil([&] { return FramedOnScreen(hovered, 0); })) << "a click frames its block";
    const POINT onPanel = ScreenPoint(GetDlgItem(main_, IDC_TOTAL), 2, 2);
    SendRealInput("mousemove " + std::to_string(onPanel.x) + " " + std::to_string(onPanel.y));
    EXPECT_TRUE(WaitForText(IDC_HOVER_LBA, "")) << Text(IDC_HOVER_LBA);
    Exit();

    Start();
    EXPECT_TRUE(IsZoomed(main_)) << "maximized again";
    EXPECT_EQ(Grid().Columns, maximized.Columns);
    EXPECT_EQ(Grid().Rows, maximized.Rows);
    const TGrid grid = Grid();
    EXPECT_EQ(Text(IDC_TOP_LBA), std::to_string(SampleLba(0)));

    // Go to LBA of a block on the first screen of the maximized window: it is selected and framed where it is.
    const int64_t target = 5 * grid.Columns + 7;
    const POINT inMap = ScreenPoint(view_, 2, 2);
    SendRealInput("mousemove " + std::to_string(inMap.x) + " " + std::to_string(inMap.y) + " click 1");
    ASSERT_TRUE(WaitForText(IDC_SELECTED_LBA, std::to_string(SampleLba(0))));
    SendRealInput("key ctrl+g");
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() != main_; }));
    SendRealInput("type '" + std::to_string(SampleLba(target)) + "'");
    SendRealInput("key Return");
    EXPECT_TRUE(WaitForText(IDC_SELECTED_LBA, std::to_string(SampleLba(target)))) << Text(IDC_SELECTED_LBA);
    EXPECT_TRUE(WaitUntil([&] { return FramedOnScreen(target, 0); })) << "the frame after Go to LBA";
    EXPECT_FALSE(FramedOnScreen(0, 0)) << "the block selected before";

    // F6: the next block of the last category from the row below the top one, at the top.
    int64_t found = grid.Columns;
    while (found < SampleRecords && ClassifyTime(SampleTime(1, found), DefaultBounds) != CategoryCount - 1) ++found;
    ASSERT_LT(found, SampleRecords);
    SendRealInput("key F6");
    EXPECT_TRUE(WaitForText(IDC_SELECTED_LBA, std::to_string(SampleLba(found)))) << Text(IDC_SELECTED_LBA);
    EXPECT_EQ(Text(IDC_TOP_LBA), std::to_string(SampleLba(found)));
    const int64_t rows = (SampleRecords + grid.Columns - 1) / grid.Columns;
    const int64_t foundTop = std::min(found / grid.Columns, rows - grid.Rows);
    EXPECT_TRUE(WaitUntil([&] { return FramedOnScreen(found, foundTop); })) << "the frame after F6";
    Exit();
}

}  // namespace
