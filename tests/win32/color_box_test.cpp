// The colour box on real windows: its colour, its frame, its clicks.
#include "color_box.h"

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "vararuvido_ctls.h"

namespace {

constexpr int BoxId = 2000;
constexpr int Width = 24, Height = 16;

class ColorBoxTest : public ::testing::Test {
protected:
    // Width and Height are the client size, so the static edge lies outside the pixels that the
    // tests read.
    HWND MakeBox(DWORD style, int x = 10, int y = 10) {
        return CreateChild(COLORBOX_CLASS, parent.Handle(), BoxId, WS_VISIBLE | style, WS_EX_STATICEDGE, x, y, Width,
                           Height);
    }
    // Each test gets a fresh parent. Destroying it also destroys a box left behind by a failed
    // ASSERT.
    TTestParent parent;
};

// The record's address is kept in the window's extra bytes at offset 0. The reference shows live
// values, so a brush to be compared later must be copied out first, and it must not be used after
// the box is destroyed.
const TColorBoxData& RecordOf(HWND box) { return *reinterpret_cast<TColorBoxData*>(GetWindowLongPtrA(box, 0)); }

COLORREF PixelOf(HWND box, int x, int y) { return GetPixel(RecordOf(box).WindowDC, x, y); }

// Pixels of one ring of the client area (0 the outermost) that differ from color.
int RingPixelsOtherThan(HWND box, COLORREF color, int ring) {
    int other = 0;
    for (int x = ring; x < Width - ring; ++x)
        other += (PixelOf(box, x, ring) != color) + (PixelOf(box, x, Height - 1 - ring) != color);
    // The corners lie in both loops and count twice: ring 0 takes 2 * 24 + 2 * 16 = 80 samples of
    // 76 pixels. A result of 0 still means that the whole ring has the colour.
    for (int y = ring; y < Height - ring; ++y)
        other += (PixelOf(box, ring, y) != color) + (PixelOf(box, Width - 1 - ring, y) != color);
    return other;
}

int FramePixelsOtherThan(HWND box, COLORREF color) {
    return RingPixelsOtherThan(box, color, 0) + RingPixelsOtherThan(box, color, 1);
}

TEST_F(ColorBoxTest, SetColorChangesBrushAndPaintsOnlyForANewColour) {
    HWND box = MakeBox(0);
    EXPECT_EQ(SendMessageA(box, COLORBOX_GETCOLOR, 0, 0), 0) << "black at creation";
    const HBRUSH first = RecordOf(box).Brush;
    ASSERT_EQ(GetObjectType(first), DWORD(OBJ_BRUSH));

    // A mark that any repaint would cover.
    SetPixel(RecordOf(box).WindowDC, 3, 3, RGB(255, 255, 255));
    // The colour travels in wParam. 0 is black, which the box already has.
    SendMessageA(box, COLORBOX_SETCOLOR, 0, 0);
    EXPECT_EQ(RecordOf(box).Brush, first) << "the same colour makes no brush";
    EXPECT_EQ(PixelOf(box, 3, 3), RGB(255, 255, 255)) << "the same colour paints nothing";

    SendMessageA(box, COLORBOX_SETCOLOR, RGB(200, 40, 10), 0);
    EXPECT_NE(RecordOf(box).Brush, first);
    EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is deleted";
    // No messages are pumped between the send and this read, so a box that only invalidated itself
    // would fail here.
    EXPECT_EQ(PixelOf(box, 3, 3), RGB(200, 40, 10)) << "painted at once";
    EXPECT_EQ(PixelOf(box, Width - 1, Height - 1), RGB(200, 40, 10));
    EXPECT_EQ(SendMessageA(box, COLORBOX_GETCOLOR, 0, 0), LRESULT(RGB(200, 40, 10)));
}

TEST_F(ColorBoxTest, OnlyAFocusableBoxShowsTheTwoPixelFrameWhileFocused) {
    const COLORREF color = RGB(32, 128, 64);
    for (bool focusable : {true, false}) {
        SCOPED_TRACE(focusable ? "with WS_TABSTOP" : "without WS_TABSTOP");
        HWND box = MakeBox(focusable ? WS_TABSTOP : 0);
        SendMessageA(box, COLORBOX_SETCOLOR, color, 0);
        ASSERT_EQ(FramePixelsOtherThan(box, color), 0);

        SetFocus(box);
        // Windows gives the focus to both kinds of box. Only the Focused flag and the frame depend
        // on WS_TABSTOP.
        ASSERT_EQ(GetFocus(), box);
        EXPECT_EQ(RecordOf(box).Focused, focusable);
        if (focusable) {
            // A dotted ring leaves some pixels in the box's colour, so the test asks for more than
            // 10 differing samples and not for all 80.
            EXPECT_GT(RingPixelsOtherThan(box, color, 0), 10) << "a dotted outer ring";
            EXPECT_GT(RingPixelsOtherThan(box, color, 1), 10) << "a dotted ring one pixel in";
            EXPECT_EQ(RingPixelsOtherThan(box, color, 2), 0) << "two pixels wide, no more";
        } else {
            EXPECT_EQ(FramePixelsOtherThan(box, color), 0);
        }
        EXPECT_EQ(PixelOf(box, Width / 2, Height / 2), color) << "the frame stays on the edge";

        SetFocus(parent.Handle());
        EXPECT_FALSE(RecordOf(box).Focused);
        EXPECT_EQ(FramePixelsOtherThan(box, color), 0) << "leaving repaints the whole box";
        // The next pass makes its box at the same place with the same ID, so this one has to go
        // first.
        DestroyWindow(box);
    }
}

TEST_F(ColorBoxTest, ClicksAlwaysAndSpaceOrEnterOnlyOnFocusableBoxesSendTheCommand) {
    struct TCase {
        DWORD Style;
        UINT Message;
        WPARAM Key;
        bool Sends;
    };
    const TCase cases[] = {
        {WS_TABSTOP, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {0, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {WS_TABSTOP, WM_KEYDOWN, VK_SPACE, true},
        {WS_TABSTOP, WM_KEYDOWN, VK_RETURN, true},
        {WS_TABSTOP, WM_KEYDOWN, 'A', false},
        {WS_TABSTOP, WM_KEYDOWN, VK_TAB, false},
        {0, WM_KEYDOWN, VK_SPACE, false},
        {0, WM_KEYDOWN, VK_RETURN, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.Style << " message " << c.Message << " key " << c.Key);
        HWND box = MakeBox(c.Style);
        // The focus starts on the parent, so finding it on the box afterwards proves that the
        // click moved it. Clearing comes last, to drop whatever the set-up itself sent.
        SetFocus(parent.Handle());
        parent.Clear();
        // SendMessageA calls the window procedure directly, so a key message arrives even though
        // the box lacks the focus, and the command can be checked without pumping.
        SendMessageA(box, c.Message, c.Key, 0);
        if (c.Sends) {
            // An ASSERT, because the next lines index the first command.
            ASSERT_EQ(parent.Commands.size(), 1u);
            EXPECT_EQ(parent.Commands[0].WParam, MAKEWPARAM(BoxId, BN_CLICKED));
            EXPECT_EQ(parent.Commands[0].LParam, LPARAM(box));
        } else {
            EXPECT_TRUE(parent.Commands.empty());
        }
        if (c.Message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GetFocus(), box) << "a click takes the focus";
        }
        DestroyWindow(box);
    }
}

TEST_F(ColorBoxTest, RealClicksReachAnEnabledBoxButNotADisabledOne) {
    HWND disabled = MakeBox(WS_DISABLED, 10, 10);
    // It stands clear of the disabled box and has its own ID, so the command tells which box sent
    // it.
    HWND enabled =
        CreateChild(COLORBOX_CLASS, parent.Handle(), BoxId + 1, WS_VISIBLE, WS_EX_STATICEDGE, 60, 10, Width, Height);
    SendMessageA(disabled, COLORBOX_SETCOLOR, RGB(1, 2, 3), 0);
    EXPECT_EQ(SendMessageA(disabled, COLORBOX_GETCOLOR, 0, 0), LRESULT(RGB(1, 2, 3))) << "still takes its colour";
    parent.Clear();
    // Input arrives in order: once the second click is handled, so is the first.
    ClickAt(disabled, 5, 5);
    ClickAt(enabled, 5, 5);
    ASSERT_TRUE(WaitUntil([&] { return !parent.Commands.empty(); }));
    // The wait ends at the first command. Pumping once more lets a surplus one arrive before the
    // exact count is checked.
    PumpMessages();
    ASSERT_EQ(parent.Commands.size(), 1u);
    EXPECT_EQ(LOWORD(parent.Commands[0].WParam), BoxId + 1);

    // No double clicks: both presses of a quick double click send the command.
    parent.Clear();
    // Windows sends WM_LBUTTONDBLCLK for the second press only to classes with CS_DBLCLKS. Without
    // that style both presses arrive as WM_LBUTTONDOWN.
    ClickAt(enabled, 5, 5);
    ClickAt(enabled, 5, 5);
    EXPECT_TRUE(WaitUntil([&] { return parent.Commands.size() == 2; }));
}

}  // namespace
