// The block map view on a real window: its pixels, layout, scrolling and notifications.
#include <gtest/gtest.h>

#include <vector>

#include "category_resources.h"
#include "control_fixture.h"
#include "frame_color.h"
#include "open_log.h"
#include "picture_window.h"
#include "scan_log.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"

namespace {

// The control id given to the view, which has to come back as IdFrom in its notifications.
constexpr int ViewId = 1002;

// The bar's position once it has followed the map: a move within a frame of
// the last one reaches the bar with the frame's timer.
int SettledScrollPos(HWND view) {
    const DWORD start = GetTickCount();
    MSG message;
    // The unsigned difference stays right even if the tick count wraps during the wait. Only the
    // view's own timer messages are dispatched, so other queued input cannot move the map
    // meanwhile.
    while (GetTickCount() - start < 40) {
        while (PeekMessageA(&message, view, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(2);
    }
    return GetScrollPos(view, SB_VERT);
}

// Times that cycle through the six categories of the default bounds.
const int64_t CategoryTimes[CategoryCount] = {1000, 5000, 20000, 100000, 300000, 900000};

// Spreads the categories by a fixed pattern: records 0 to 6 get categories 0, 1, 2, 4, 5, 0, 2.
// Adding i / 3 breaks the plain cycle, so a map painted from a shifted block is likely to show
// wrong indexes.
std::vector<TScanRecord> CyclingRecords(int32_t count) {
    std::vector<int64_t> times(count);
    for (int32_t i = 0; i < count; ++i) times[i] = CategoryTimes[(i * 7 + i / 3) % CategoryCount];
    return RecordsWithTimes(times);
}

// The view draws from the global Settings and OpenLog, while the checks compute the expected
// pixels from the same settings and the fixture's own log. A test sets the block size, calls
// MakeView, sends messages, then compares Layout, the picture's bytes and the notifications the
// parent recorded. After a change of block size or log, VIEW_RELAYOUT must be sent before Layout
// matches the settings again.
class BlockMapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareControls();
        ResetCategories();
        SetBlockSize(6);
    }
    void TearDown() override {
        // Tests that destroy the view themselves set it to null, so it is not destroyed twice.
        if (view) DestroyWindow(view);
        // Some tests change the scheme's colours, which are global and would carry over into the
        // next test.
        ResetCategories();
    }
    static void SetBlockSize(int32_t size) { Settings.BlockSize = size; }
    // Takes the size of the client area, not of the window: the layout test finds ViewWidth and
    // ViewHeight equal to these arguments. The block size must be set before the call.
    void MakeView(int clientWidth, int clientHeight, int32_t records) {
        // The records stay in the fixture because the expected categories are looked up here for
        // as long as the view is tested.
        log = CyclingRecords(records);
        ShowLog(log);
        view = CreateChild(VIEW_CLASS, parent.Handle(), ViewId, WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                           0, 0, clientWidth, clientHeight);
        // Drops whatever creation reported, so that a test counts only its own notifications.
        parent.Clear();
    }
    TMapLayout Layout() const { return ViewLayoutOf(view); }
    // The view keeps a pointer to its picture data in its first window long. The reference is good
    // only while the window exists.
    const TDIB8Picture& Picture() const {
        return *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0))->Picture;
    }
    int IndexAt(int x, int y) const {
        // GDI may hold drawing calls back in a batch. Reading the section's memory without a flush
        // could show the state before them.
        GdiFlush();
        // The picture's rows lie top first, one byte a pixel. With a stride of 64, pixel (36, 20)
        // is byte 20 * 64 + 36 = 1316.
        return Picture().Bits[y * Picture().Stride + x];
    }
    // Every pixel of the picture as the map at TopRow must have it.
    void ExpectMapPixels() const {
        // Recomputes each pixel from the layout and the log, independently of the painting code.
        // It fits only when the view has been laid out for the current block size.
        const TMapLayout layout = Layout();
        int wrong = 0;
        for (int y = 0; y < layout.ViewHeight; ++y) {
            for (int x = 0; x < layout.ViewWidth; ++x) {
                // Column plus row times blocks per row. At pitch 6 with 10 blocks a row and TopRow
                // 0, pixel (13, 7) is column 2 of row 1, so block 12.
                const int64_t block =
                    x / Settings.BlockSize + int64_t(y / Settings.BlockSize + layout.TopRow) * layout.BlocksPerRow;
                // False right of or below the grid, in the gap after a square, and past the last
                // record. At pitch 6 the square takes offsets 0 to 4 and the gap offset 5. The
                // record test also keeps the lookup below within the log.
                const bool inSquare = x < layout.GridWidth && y < layout.GridHeight &&
                                      x % Settings.BlockSize < layout.CellSize &&
                                      y % Settings.BlockSize < layout.CellSize && block < OpenLog.Log.RecordCount;
                const int expected = inSquare ? ClassifyTime(log[block].Time, Settings.Scheme.Bounds) : BackgroundIndex;
                // Every wrong pixel is counted, but only the first four are described, so a
                // shifted map does not flood the output.
                if (IndexAt(x, y) != expected && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " holds " << IndexAt(x, y) << ", not " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // The window shows the picture, pixel for pixel (both copied into 32-bit bitmaps).
    void ExpectWindowShowsPicture() const {
        // The picture holds palette indexes and the window holds colours. Copying both into the
        // same 32-bit format makes them comparable.
        const TMapLayout layout = Layout();
        const HDC windowDC = reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0))->WindowDC;
        const std::vector<uint32_t> shown = PixelsOf(windowDC, layout), painted = PixelsOf(Picture().DC, layout);
        size_t wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i) wrong += shown[i] != painted[i];
        EXPECT_EQ(wrong, 0u) << "pixels of the window that differ from the picture";
    }
    // BitBlt translates the source to 32-bit colours, through its colour table if it has one. Rows
    // of four-byte pixels need no padding, so the result is simply width times height values.
    static std::vector<uint32_t> PixelsOf(HDC from, const TMapLayout& layout) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = layout.ViewWidth;
        info.bmiHeader.biHeight = -layout.ViewHeight;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, layout.ViewWidth, layout.ViewHeight, from, 0, 0, SRCCOPY);
        // The copy has to be finished before its memory is read directly.
        GdiFlush();
        const auto* first = static_cast<const uint32_t*>(bits);
        // Copied out here because DeleteObject frees the memory that bits points to.
        std::vector<uint32_t> pixels(first, first + size_t(layout.ViewWidth) * size_t(layout.ViewHeight));
        // The bitmap leaves the context first: it cannot be deleted while selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return pixels;
    }
    // The point is in client coordinates. SendMessageA returns after the view has handled the
    // message, so the parent's list can be checked at once.
    void SendMouse(UINT message, WPARAM keys, int x, int y) { SendMessageA(view, message, keys, MAKELPARAM(x, y)); }

    // Records the view's notifications in Notifies. As a member it outlives TearDown, so the child
    // is destroyed before its parent.
    TTestParent parent{0, 0, 700, 640};
    std::vector<TScanRecord> log;
    HWND view = nullptr;
};

TEST_F(BlockMapViewTest, EachSquareHoldsItsCategoryIndexAndGapsAndRestAreBlack) {
    MakeView(62, 26, 35);  // 10 blocks a row, 4 rows shown, the last row holds 5
    // The 62 one-byte pixels of a row are padded to a multiple of four.
    EXPECT_EQ(Picture().Stride, 64);
    ExpectMapPixels();
    EXPECT_EQ(IndexAt(0, 0), ClassifyTime(log[0].Time, Settings.Scheme.Bounds));
    EXPECT_EQ(IndexAt(5, 0), BackgroundIndex) << "gap right of a square";
    // Pixel (36, 20) falls in column 6 of row 3. That would be block 36, but the log ends at block
    // 34.
    EXPECT_EQ(IndexAt(36, 20), BackgroundIndex) << "rest of the last row";
    RGBQUAD table[256];
    GetDIBColorTable(Picture().DC, 0, 256, table);
    // The three channels joined by OR are zero only if each of them is, so the entry is pure
    // black.
    EXPECT_EQ(table[BackgroundIndex].rgbRed | table[BackgroundIndex].rgbGreen | table[BackgroundIndex].rgbBlue, 0);
    // And the window shows it: the copy went through the view's own context.
    const HDC windowDC = reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0))->WindowDC;
    EXPECT_EQ(GetPixel(windowDC, 1, 1),
              COLORREF(Settings.Scheme.Colors[ClassifyTime(log[0].Time, Settings.Scheme.Bounds)]));
    // The grid is 60 by 24 pixels, so this last corner pixel lies in the strip outside it.
    EXPECT_EQ(GetPixel(windowDC, 61, 25), COLORREF(0));
}

TEST_F(BlockMapViewTest, EqualCategoryColoursStillGiveEachBlockItsOwnIndex) {
    // With two equal entries in the colour table, a colour matched back to an index could land on
    // the wrong one. The pixels must hold the category's own index.
    Settings.Scheme.Colors[1] = Settings.Scheme.Colors[0];
    // Follows the colour change and precedes the view, so the picture is made with the new
    // colours.
    RebuildCategoryResources();
    MakeView(62, 26, 35);
    ExpectMapPixels();
}

TEST_F(BlockMapViewTest, DestroyReleasesThePictureAndTheWindowContext) {
    MakeView(62, 26, 35);
    // The handles are taken now, because Picture() reads through the window and cannot be used
    // after it is destroyed.
    const HBITMAP bitmap = Picture().Bitmap;
    const HDC memoryDC = Picture().DC;
    // Shows that the handle is live first. Otherwise the zero after the destroy would prove
    // nothing.
    ASSERT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    DestroyWindow(view);
    view = nullptr;
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(memoryDC), 0u);
}

TEST_F(BlockMapViewTest, LayoutVariablesFollowViewSizeAndBlockSize) {
    struct TCase {
        int Width, Height;
        int32_t Block, Records;
        int32_t PerRow, Rows, Visible, MaxTop, Page;
    };
    // Third case: 597 / 32 gives 18 blocks a row, 1000 records need 56 rows, 300 / 32 shows 9, so
    // the last top row is 56 - 9 = 47 and a page is 9 / 2 = 4. An empty log still counts as one
    // row.
    const TCase cases[] = {
        {600, 587, 4, 21900, 150, 146, 146, 0, 73},
        {600, 587, 6, 1000000, 100, 10000, 97, 9903, 48},
        {597, 300, 32, 1000, 18, 56, 9, 47, 4},
        {600, 587, 6, 0, 100, 1, 97, 0, 48},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " pitch " << c.Block);
        SetBlockSize(c.Block);
        MakeView(c.Width, c.Height, c.Records);
        EXPECT_EQ(Layout().ViewWidth, c.Width);
        EXPECT_EQ(Layout().ViewHeight, c.Height);
        EXPECT_EQ(Layout().BlocksPerRow, c.PerRow);
        EXPECT_EQ(Layout().RowCount, c.Rows);
        EXPECT_EQ(Layout().VisibleRows, c.Visible);
        // Whole rows times blocks per row, whatever the log holds: the empty log still gives 97 *
        // 100.
        EXPECT_EQ(Layout().VisibleBlocks, c.Visible * c.PerRow);
        EXPECT_EQ(Layout().GridWidth, c.PerRow * c.Block);
        EXPECT_EQ(Layout().GridHeight, c.Visible * c.Block);
        EXPECT_EQ(Layout().MaxTopRow, c.MaxTop);
        EXPECT_EQ(Layout().PageRows, c.Page);
        EXPECT_EQ(Layout().TopRow, 0);
        int low = -1, high = -1;
        // Called for its wait alone: the bar may follow the layout only with the frame's timer.
        SettledScrollPos(view);
        GetScrollRange(view, SB_VERT, &low, &high);
        EXPECT_EQ(high, c.MaxTop);
        SCROLLBARINFO bar = {};
        bar.cbSize = sizeof bar;
        GetScrollBarInfo(view, OBJID_VSCROLL, &bar);
        // Element 0 of rgstate describes the bar as a whole. With nothing to scroll it must be
        // disabled but not hidden, so the client keeps its width.
        EXPECT_EQ((bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0, false) << "the bar stays";
        EXPECT_EQ((bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, c.MaxTop == 0) << "disabled with nothing to scroll";
        // Without records no pixel is in a square, so the whole picture must be background.
        if (c.Records == 0) ExpectMapPixels();
        // Each case makes its own window in the same member, so the old one goes first.
        DestroyWindow(view);
        view = nullptr;
    }
}

TEST_F(BlockMapViewTest, ScrollCodesKeysAndWheelMoveTopRowAndReportOnlyChanges) {
    MakeView(600, 587, 100000);  // 100 a row, 97 rows shown, MaxTopRow 903, PageRows 48
    ASSERT_EQ(Layout().MaxTopRow, 903);
    struct TInput {
        UINT Message;
        WPARAM WParam;
        int32_t FromTop, FromMiddle, FromBottom;  // the new TopRow from 0, 500 and MaxTopRow
    };
    // A page is 48 rows, so 500 becomes 452 or 548, and 903 becomes 855 going up. Results are held
    // between 0 and 903. The wheel's turn is the signed high word of WPARAM: positive goes up,
    // negative down, and three notches still make one page. A thumb code without a drag, the end
    // of a scroll, the left and right keys and a zero turn leave the row alone.
    const TInput inputs[] = {
        {WM_VSCROLL, SB_LINEUP, 0, 499, 902},
        {WM_VSCROLL, SB_LINEDOWN, 1, 501, 903},
        {WM_VSCROLL, SB_PAGEUP, 0, 452, 855},
        {WM_VSCROLL, SB_PAGEDOWN, 48, 548, 903},
        {WM_VSCROLL, SB_THUMBPOSITION, 0, 500, 903},
        {WM_VSCROLL, SB_TOP, 0, 0, 0},
        {WM_VSCROLL, SB_BOTTOM, 903, 903, 903},
        {WM_VSCROLL, SB_ENDSCROLL, 0, 500, 903},
        {WM_KEYDOWN, VK_PRIOR, 0, 452, 855},
        {WM_KEYDOWN, VK_NEXT, 48, 548, 903},
        {WM_KEYDOWN, VK_HOME, 0, 0, 0},
        {WM_KEYDOWN, VK_END, 903, 903, 903},
        {WM_KEYDOWN, VK_UP, 0, 499, 902},
        {WM_KEYDOWN, VK_DOWN, 1, 501, 903},
        {WM_KEYDOWN, VK_LEFT, 0, 500, 903},
        {WM_KEYDOWN, VK_RIGHT, 0, 500, 903},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 452, 855},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-3 * WHEEL_DELTA)), 48, 548, 903},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 1), 0, 452, 855},  // any turn is one page
        {WM_MOUSEWHEEL, 0, 0, 500, 903},
    };
    for (const TInput& input : inputs) {
        const int32_t starts[3] = {0, 500, Layout().MaxTopRow};
        const int32_t ends[3] = {input.FromTop, input.FromMiddle, input.FromBottom};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message()
                         << "message " << input.Message << " " << input.WParam << " from " << starts[s]);
            // Puts the view at a known row before each input, so that no case depends on the one
            // before it.
            SendMessageA(view, VIEW_SCROLLTOROW, 0, starts[s]);
            ASSERT_EQ(Layout().TopRow, starts[s]);
            parent.Clear();
            SendMessageA(view, input.Message, input.WParam, 0);
            EXPECT_EQ(Layout().TopRow, ends[s]);
            EXPECT_EQ(SettledScrollPos(view), ends[s]);
            // An input that is stopped at an end of the range counts as no move and must stay
            // silent.
            if (ends[s] == starts[s]) {
                EXPECT_TRUE(parent.Notifies.empty());
            } else {
                ASSERT_EQ(parent.Notifies.size(), 1u);
                EXPECT_EQ(parent.Notifies[0].Code, UINT(VIEWN_TOPROWCHANGED));
                // The notification carries the first block of the new top row, not the row: with
                // 100 blocks a row, row 48 is reported as 4800.
                EXPECT_EQ(parent.Notifies[0].Index, ends[s] * 100);
                EXPECT_EQ(parent.Notifies[0].IdFrom, UINT_PTR(ViewId));
                EXPECT_EQ(parent.Notifies[0].From, view);
                EXPECT_EQ(IndexAt(0, 0), ClassifyTime(log[ends[s] * 100].Time, Settings.Scheme.Bounds))
                    << "repainted at the new row";
            }
        }
    }
    // Tells the dialog manager to leave the arrow keys to the view instead of moving the focus
    // with them.
    EXPECT_EQ(SendMessageA(view, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

// Twelve pixels at pitch 8 show one whole row, and half of one row is a page of 0.
TEST_F(BlockMapViewTest, WithOneVisibleRowPageStepsDoNothing) {
    SetBlockSize(8);
    MakeView(80, 12, 100);  // 10 a row, one row shown
    ASSERT_EQ(Layout().PageRows, 0);
    // Starts at row 4 of 10, where there is room both ways, so staying put is not just the end of
    // the range.
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 4);
    parent.Clear();
    for (UINT key : {VK_PRIOR, VK_NEXT}) SendMessageA(view, WM_KEYDOWN, key, 0);
    for (WPARAM code : {SB_PAGEUP, SB_PAGEDOWN}) SendMessageA(view, WM_VSCROLL, code, 0);
    for (short delta : {short(120), short(-120)}) SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), 0);
    EXPECT_EQ(Layout().TopRow, 4);
    EXPECT_TRUE(parent.Notifies.empty());
    // A line step still moves the view, so the silence above comes from the page size and not from
    // lost input.
    SendMessageA(view, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Layout().TopRow, 5);
    EXPECT_EQ(parent.Notifies.size(), 1u);
}

TEST_F(BlockMapViewTest, PointsReportTheirBlockTheRestMinusOneAndOutsideNothing) {
    MakeView(62, 26, 35);
    struct TCase {
        UINT Message;
        WPARAM Keys;
        int X, Y;
        bool Sends;
        UINT Code;
        int32_t Index;
    };
    // With 10 blocks a row at pitch 6, point (59, 17) is column 9 of row 2, so block 29, and (24,
    // 18) is column 4 of row 3, so block 34. Point (30, 18) would be block 35, past the log, and
    // gives -1. The grid ends at x 60 and y 24, and points from there on send nothing. The button
    // state decides between hover and selection.
    const TCase cases[] = {
        {WM_MOUSEMOVE, 0, 0, 0, true, VIEWN_HOVER, 0},
        {WM_MOUSEMOVE, 0, 5, 5, true, VIEWN_HOVER, 0},  // the gap pixels belong to the square
        {WM_MOUSEMOVE, MK_LBUTTON, 13, 7, true, VIEWN_SELECTED, 12},
        {WM_LBUTTONDOWN, MK_LBUTTON, 59, 17, true, VIEWN_SELECTED, 29},
        {WM_LBUTTONDOWN, MK_LBUTTON, 24, 18, true, VIEWN_SELECTED, 34},  // the last block
        {WM_MOUSEMOVE, 0, 30, 18, true, VIEWN_HOVER, -1},                // the black rest of the last row
        {WM_LBUTTONDOWN, MK_LBUTTON, 59, 23, true, VIEWN_SELECTED, -1},
        {WM_MOUSEMOVE, 0, 60, 3, false, 0, 0},  // right of the grid
        {WM_MOUSEMOVE, 0, 3, 24, false, 0, 0},  // below it
        {WM_LBUTTONDOWN, MK_LBUTTON, 61, 25, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Message << " at " << c.X << "," << c.Y);
        parent.Clear();
        SendMouse(c.Message, c.Keys, c.X, c.Y);
        SendMouse(c.Message, c.Keys, c.X, c.Y);  // the same block again is reported again
        if (!c.Sends) {
            EXPECT_TRUE(parent.Notifies.empty());
            continue;
        }
        ASSERT_EQ(parent.Notifies.size(), 2u);
        for (const TSentNotify& notify : parent.Notifies) {
            EXPECT_EQ(notify.Code, c.Code);
            EXPECT_EQ(notify.Index, c.Index);
            EXPECT_EQ(notify.IdFrom, UINT_PTR(ViewId));
        }
    }
    // Scrolled one row down, the same point is ten blocks further.
    SetBlockSize(6);
    // The 35 records fit on the screen and leave nothing to scroll. A hundred make 10 rows with 4
    // in view, so row 1 can be the top one.
    log = CyclingRecords(100);
    ShowLog(log);
    // The layout still belongs to the shorter log until this message, and a scroll before it would
    // be held at row 0.
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 1);
    parent.Clear();
    SendMouse(WM_MOUSEMOVE, 0, 0, 0);
    ASSERT_EQ(parent.Notifies.size(), 1u);
    EXPECT_EQ(parent.Notifies[0].Index, 10);
    EXPECT_NE(GetFocus(), view) << "a click does not take the focus";
}

TEST_F(BlockMapViewTest, ScrollToRowClampsAndRepaintsOnlyForANewRow) {
    MakeView(600, 587, 100000);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 5000);
    EXPECT_EQ(Layout().TopRow, Layout().MaxTopRow);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, -7);
    EXPECT_EQ(Layout().TopRow, 0);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 300);
    EXPECT_EQ(Layout().TopRow, 300);
    EXPECT_EQ(SettledScrollPos(view), 300);
    ExpectMapPixels();
    // Finishes any held drawing before the byte is written by hand, or it could land on top of the
    // mark.
    GdiFlush();
    Picture().Bits[0] = 99;  // a mark that a repaint would cover
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 300);
    EXPECT_EQ(IndexAt(0, 0), 99) << "the current row repaints nothing";
    EXPECT_TRUE(parent.Notifies.empty()) << "moves by message are not reported";
}

TEST_F(BlockMapViewTest, ABlockPickedElsewhereComesToTheMiddleAsAScrollBringsIt) {
    MakeView(600, 587, 100000);  // 100 blocks a row, 97 rows shown
    const int32_t middle = Layout().VisibleRows / 2;
    SendMessageA(view, VIEW_CENTREBLOCK, 0, 50000);
    // (97 - 1) / 2 = 48 rows go above the block's row, so the top row is 452 and row 500 is the
    // 49th of the 97 shown.
    EXPECT_EQ(Layout().TopRow, 500 - (Layout().VisibleRows - 1) / 2);
    EXPECT_GE(500, Layout().TopRow + middle - 1) << "row 500 in the middle";
    EXPECT_LE(500, Layout().TopRow + middle);
    EXPECT_EQ(SettledScrollPos(view), Layout().TopRow);
    // Unlike VIEW_SCROLLTOROW, this message does report the move to the parent.
    ASSERT_EQ(parent.Notifies.size(), 1u);
    EXPECT_EQ(parent.Notifies[0].Code, UINT(VIEWN_TOPROWCHANGED));
    EXPECT_EQ(parent.Notifies[0].Index, Layout().TopRow * 100);
    ExpectMapPixels();
    parent.Clear();
    // 50099 / 100 is row 500 again, so the top row works out the same.
    SendMessageA(view, VIEW_CENTREBLOCK, 0, 50099);  // the same row
    EXPECT_TRUE(parent.Notifies.empty()) << "no move, no report";
    // Row 999 less 48 would be 951, which is held at 903. Block 3 below would give a negative row
    // and is held at 0.
    SendMessageA(view, VIEW_CENTREBLOCK, 0, 99999);
    EXPECT_EQ(Layout().TopRow, Layout().MaxTopRow) << "the end stays within the range";
    SendMessageA(view, VIEW_CENTREBLOCK, 0, 3);
    EXPECT_EQ(Layout().TopRow, 0);
    // One for the move to the end and one for the move back to the start.
    EXPECT_EQ(parent.Notifies.size(), 2u);
}

TEST_F(BlockMapViewTest, RelayoutFromSixToEightKeepsTheFirstBlocksRowAndAlwaysRepaints) {
    MakeView(600, 587, 100000);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 9);  // block 900 first
    GdiFlush();
    Picture().Bits[0] = 99;
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    EXPECT_EQ(Layout().TopRow, 9);
    EXPECT_NE(IndexAt(0, 0), 99) << "a relayout with the same pitch still repaints";

    SetBlockSize(8);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    EXPECT_EQ(Layout().BlocksPerRow, 75);
    // The old first block, 900, is in row 900 / 75 = 12 at the new pitch.
    EXPECT_EQ(Layout().TopRow, 12);
    EXPECT_EQ(SettledScrollPos(view), 12);
    EXPECT_TRUE(parent.Notifies.empty());
    ExpectMapPixels();

    // Near the end the row is kept within the new range.
    SetBlockSize(6);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, Layout().MaxTopRow);
    SetBlockSize(4);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    // At pitch 4 there are 150 blocks a row, 667 rows and 146 in view, so the last top row is 521.
    // The old first block, 90300, would be in row 602 and has to give way.
    EXPECT_EQ(Layout().TopRow, Layout().MaxTopRow);
    ExpectMapPixels();
}

// The bar is set only where it differs from what it shows: every relayout and
// scroll must still leave it with the view's range, position and state.
TEST_F(BlockMapViewTest, TheScrollBarFollowsEveryRelayoutAndScroll) {
    MakeView(600, 587, 100000);
    // Compares the bar with the view's own Layout, so each step below needs only a name and no
    // expected numbers.
    auto expectBar = [&](const char* step) {
        SCOPED_TRACE(step);
        int low = -1, high = -1;
        // Lets a delayed update arrive before the range is read.
        SettledScrollPos(view);
        GetScrollRange(view, SB_VERT, &low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, Layout().MaxTopRow);
        EXPECT_EQ(SettledScrollPos(view), Layout().TopRow);
        SCROLLBARINFO bar = {};
        bar.cbSize = sizeof bar;
        GetScrollBarInfo(view, OBJID_VSCROLL, &bar);
        // The bar is disabled exactly when the top row cannot move.
        EXPECT_EQ((bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, Layout().MaxTopRow == 0);
    };
    SendMessageA(view, VIEW_SCROLLTOROW, 0, Layout().MaxTopRow);
    expectBar("at the last row");
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    expectBar("same layout");
    SetBlockSize(4);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    expectBar("smaller pitch: the range grows");
    SetBlockSize(12);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    expectBar("larger pitch: the row is clamped to the smaller range");
    // Ten records fit in one row of 50 at pitch 12, so MaxTopRow drops to 0. The fixture's log is
    // left alone and is shown again afterwards.
    const std::vector<TScanRecord> small = CyclingRecords(10);
    ShowLog(small);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    expectBar("a log that fits: nothing to scroll");
    ShowLog(log);
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    expectBar("a large log again");
    SendMessageA(view, WM_VSCROLL, SB_PAGEDOWN, 0);
    expectBar("a page down");
    SendMessageA(view, WM_KEYDOWN, VK_END, 0);
    expectBar("End");
}

TEST_F(BlockMapViewTest, PaletteChangeBeforeRelayoutPaintsClippedThenTheRelayoutPaintsRight) {
    MakeView(600, 587, 100000);
    // A COLORREF keeps red in its low byte, so this is red 0x33, green 0x22, blue 0x11. The check
    // below packs the table entry with RGB for the same order.
    Settings.Scheme.Colors[0] = 0x00112233;
    RebuildCategoryResources();
    SetBlockSize(8);  // the settings dialog changes the pitch only; the relayout sets the square
    SendMessageA(view, VIEW_PALETTECHANGED, 0, 0);
    RGBQUAD entry = {};
    GetDIBColorTable(Picture().DC, 0, 1, &entry);
    EXPECT_EQ(RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue), COLORREF(0x00112233));
    // New pitch, old layout: 100 squares a row at pitch 8, those past 600 pixels cut off.
    EXPECT_EQ(Layout().BlocksPerRow, 100);
    // Pixel 8 starts the second square at the new pitch, and pixel 592 square 592 / 8 = 74. The
    // second row, at y 8, still starts with block 100, because the old count of 100 a row holds
    // until the relayout.
    EXPECT_EQ(IndexAt(8, 0), ClassifyTime(log[1].Time, Settings.Scheme.Bounds));
    EXPECT_EQ(IndexAt(592, 0), ClassifyTime(log[74].Time, Settings.Scheme.Bounds));
    EXPECT_EQ(IndexAt(0, 8), ClassifyTime(log[100].Time, Settings.Scheme.Bounds));

    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    // The square is the pitch less one pixel of gap. Only now do the layout and the settings
    // agree, so the whole picture can be checked.
    EXPECT_EQ(Layout().CellSize, 7);
    ExpectMapPixels();
}

TEST_F(BlockMapViewTest, DraggingTheThumbReachesTheLastRowPastSixteenBits) {
    SetBlockSize(32);
    // 64 / 32 gives two blocks a row and 320 / 32 shows ten rows, so the last top row is 70001 -
    // 10 = 69991. The thumb position inside WM_VSCROLL has only sixteen bits and cannot express
    // that row.
    MakeView(64, 320, 2 * 70000 + 1);  // two blocks a row: 70,001 rows
    ASSERT_GT(Layout().MaxTopRow, 65535);
    // The mouse input below is real and goes to whatever window is under the cursor, so the parent
    // must be in front.
    SetForegroundWindow(parent.Handle());
    SCROLLBARINFO bar = {};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(view, OBJID_VSCROLL, &bar));
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    // The bar's rectangle is in screen coordinates, but the thumb's ends are measured from the top
    // of the bar, so the top is added.
    const int thumb = bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    // Real input: press on the thumb, drag it a little past the bottom of the bar
    // (not so far that the system puts the thumb back), release.
    SetCursorPos(x, thumb);
    INPUT press = {}, release = {};
    press.type = release.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press, sizeof press);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        INPUT move = {};
        move.type = INPUT_MOUSE;
        // Absolute mouse moves are given on a scale of 0 to 65535 across the primary screen, not
        // in pixels.
        move.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        // Goes in eight equal parts from the middle of the thumb to 4 pixels below the bar; the
        // last step, i = 8, lands exactly there.
        move.mi.dy =
            MulDiv(thumb + (bar.rcScrollBar.bottom + 4 - thumb) * i / steps, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &move, sizeof move);
    }
    SendInput(1, &release, sizeof release);
    // SendInput only queues the events, and the drag runs as messages are handled. The wait ends
    // when the last row is reached and the button is up again.
    EXPECT_TRUE(WaitUntil([&] {
        return Layout().TopRow == Layout().MaxTopRow && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    })) << "TopRow "
        << Layout().TopRow << " of " << Layout().MaxTopRow;
    PumpMessages();
    EXPECT_EQ(Layout().TopRow, Layout().MaxTopRow);
    ASSERT_FALSE(parent.Notifies.empty());
    // A drag may report several rows on its way, so only the last notification is compared.
    EXPECT_EQ(parent.Notifies.back().Code, UINT(VIEWN_TOPROWCHANGED));
    EXPECT_EQ(parent.Notifies.back().Index, Layout().MaxTopRow * 2);
    ExpectMapPixels();
}

}  // namespace

namespace {

// A larger or smaller view: a picture of the new client, the first block kept
// in the top row, and the owner told of the first block on screen.
TEST_F(BlockMapViewTest, ANewSizeTakesAPictureOfItsClientAndKeepsTheFirstBlock) {
    MakeView(600, 587, 100000);
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 9);  // block 900 first
    parent.Clear();
    RECT frame = {};
    GetWindowRect(view, &frame);
    // The frame and the bar keep their thickness, so adding 300 and 120 to the window adds the
    // same to the client: 900 by 707.
    SetWindowPos(view, nullptr, 0, 0, frame.right - frame.left + 300, frame.bottom - frame.top + 120,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Picture().BoundsRect.right, 900);
    EXPECT_EQ(Picture().BoundsRect.bottom, 707);
    EXPECT_EQ(Layout().BlocksPerRow, 150);
    // At 900 / 6 = 150 blocks a row, block 900 starts row 6 instead of row 9. The row number
    // changes although the first block does not, and that is reported once.
    EXPECT_EQ(Layout().TopRow, 6) << "block 900 stays in the top row";
    ExpectMapPixels();
    ASSERT_EQ(parent.Notifies.size(), 1u);
    EXPECT_EQ(parent.Notifies[0].Code, UINT(VIEWN_TOPROWCHANGED));
    EXPECT_EQ(parent.Notifies[0].Index, 900);

    parent.Clear();
    SetWindowPos(view, nullptr, 0, 0, frame.right - frame.left + 300, frame.bottom - frame.top + 120,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(parent.Notifies.empty()) << "the same size changes nothing";
}

// The frame is drawn over the window, never into the picture; moving it
// copies the old block's area back from the picture.
TEST_F(BlockMapViewTest, TheSelectionFrameLiesOverTheWindowAndMovesWithTheSelection) {
    MakeView(62, 26, 35);  // 10 a row, pitch 6
    const HDC windowDC = reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0))->WindowDC;
    const uint32_t frame = FrameColorAgainst(Settings.Scheme.Colors.data(), CategoryCount);
    SendMessageA(view, VIEW_SETSELECTION, 0, 13);  // row 1, column 3: its square at (18, 6)
    ASSERT_EQ(parent.Notifies.size(), 1u);
    EXPECT_EQ(parent.Notifies[0].Code, UINT(VIEWN_SELECTED));
    EXPECT_EQ(parent.Notifies[0].Index, 13);
    // The square covers x 18 to 22 and y 6 to 10, and the frame is two pixels wide around it, from
    // (16, 4) to (24, 12). It covers the gap and one pixel of each neighbouring square. The points
    // test two opposite corners and the gap on either side.
    for (const POINT p : {POINT{16, 4}, POINT{17, 8}, POINT{23, 11}, POINT{24, 12}})
        EXPECT_EQ(GetPixel(windowDC, p.x, p.y), COLORREF(frame)) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(windowDC, 20, 8), COLORREF(Settings.Scheme.Colors[ClassifyTime(log[13].Time, Settings.Scheme.Bounds)]))
        << "the square keeps its colour";
    // Reads the picture and not the window, so it would fail if the frame had been drawn into the
    // picture.
    ExpectMapPixels();

    SendMessageA(view, VIEW_SETSELECTION, 0, 0);
    EXPECT_EQ(GetPixel(windowDC, 17, 8), COLORREF(0)) << "the old frame's gap is the background again";
    // Column 16 is the last column of block 12, which the old frame had covered.
    EXPECT_EQ(GetPixel(windowDC, 16, 8),
              COLORREF(Settings.Scheme.Colors[ClassifyTime(log[12].Time, Settings.Scheme.Bounds)]))
        << "and its neighbour's edge its own colour";
    // Block 0 sits in the corner, so its frame is cut off at the left and top. Column 5 is the gap
    // on its right, where it still shows.
    EXPECT_EQ(GetPixel(windowDC, 5, 1), COLORREF(frame)) << "the new frame";

    parent.Clear();
    // The last record is 34, so 35 is the first index that selects nothing and is reported as -1.
    SendMessageA(view, VIEW_SETSELECTION, 0, 35);  // past the log: none
    ASSERT_EQ(parent.Notifies.size(), 1u);
    EXPECT_EQ(parent.Notifies[0].Index, -1);
    EXPECT_NE(GetPixel(windowDC, 5, 1), COLORREF(frame));
}

// A log that grows: each relayout of a growth leaves the picture and the
// window as a whole repaint would, whether the top row stays or the map
// follows the end by a few rows or by more than a screen; the rows already
// shown are not painted again.
TEST_F(BlockMapViewTest, AGrownLogShowsItsNewRecordsAsAWholeRepaintWould) {
    MakeView(62, 40, 300);  // 10 a row, pitch 6, six whole rows in view
    // All 300 records are already there, and only the count is lowered. Raising it step by step
    // then acts as a growing log, while the expected pixels still come from the full list.
    OpenLog.Log.RecordCount = 13;
    SendMessageA(view, VIEW_RELAYOUT, VIEW_FROM_FIRST_ROW, 0);
    const struct {
        int32_t records;
        WPARAM from;  // VIEW_TO_LAST_ROW: its end was in view
    } steps[] = {
        {17, 0},                 // within its last row
        {45, 0},                 // rows below it
        {75, 0},                 // past the screen: the top stays
        {76, VIEW_TO_LAST_ROW},  // following its end from here on
        {81, VIEW_TO_LAST_ROW},
        {95, VIEW_TO_LAST_ROW},
        {300, VIEW_TO_LAST_ROW},  // more than a screen at once
    };
    for (const auto& step : steps) {
        OpenLog.Log.RecordCount = step.records;
        // VIEW_GROWN fits only when records were added at the end and those already shown are
        // unchanged.
        SendMessageA(view, VIEW_RELAYOUT, VIEW_GROWN | step.from, 0);
        SCOPED_TRACE(std::to_string(step.records) + " records");
        EXPECT_EQ(Layout().TopRow, step.from ? Layout().MaxTopRow : 0);
        ExpectMapPixels();
        // The window is compared too, since a partial update could leave the picture right and the
        // window out of date.
        ExpectWindowShowsPicture();
    }

    SendMessageA(view, VIEW_SCROLLTOROW, 0, 0);
    OpenLog.Log.RecordCount = 20;
    // Sent without VIEW_GROWN because the log got shorter. The 20 records fill rows 0 and 1
    // exactly, so the growth to 45 touches only the rows below.
    SendMessageA(view, VIEW_RELAYOUT, VIEW_FROM_FIRST_ROW, 0);
    GdiFlush();
    Picture().Bits[0] = 99;  // in the first row, which a growth below it leaves
    OpenLog.Log.RecordCount = 45;
    SendMessageA(view, VIEW_RELAYOUT, VIEW_GROWN, 0);
    // The mark survives only if the first row was not painted again.
    EXPECT_EQ(IndexAt(0, 0), 99);
    // Row 3 starts at y 18 with block 30, one of the new records, so the growth itself was
    // painted.
    EXPECT_EQ(IndexAt(0, 3 * 6), ClassifyTime(log[30].Time, Settings.Scheme.Bounds));
}

}  // namespace
