// The 8-bit picture: its geometry, its colour table and its copies.
#include <gtest/gtest.h>

#include <vector>

#include "DIB8picture.h"
#include "category_resources.h"
#include "control_fixture.h"

namespace {

// RGBQUAD keeps its bytes as blue, green, red, reserved, so the arguments are turned round here:
// Quad(10, 20, 30) is stored as {30, 20, 10, 0}.
RGBQUAD Quad(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red, 0}; }

// Asks GDI for the table through the picture's own DC, which answers only while a DIB section is
// selected there. A short read fails the expectation but still returns 256 entries, zeros where
// nothing was read, so callers may index up to 255.
std::vector<RGBQUAD> TableOf(const TDIB8Picture& picture) {
    std::vector<RGBQUAD> table(256);
    EXPECT_EQ(GetDIBColorTable(picture.DC, 0, 256, table.data()), 256u);
    return table;
}

// Lookup from inside the gtest macros does not reach this operator, since RGBQUAD belongs to the
// global namespace and this one is unnamed; that is why the tests write EXPECT_TRUE(a == b) and
// not EXPECT_EQ(a, b).
bool operator==(const RGBQUAD& a, const RGBQUAD& b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue && a.rgbReserved == b.rgbReserved;
}

// A 32-bit picture to copy into, so that what a copy shows can be read as colours.
class TTrueColorTarget {
public:
    TTrueColorTarget(int width, int height) : width_(width) {
        BITMAPINFO info = {};
        // The negative height puts the top row first in memory, and rows of 32-bit pixels need no
        // padding, so At can find a pixel as y * width_ + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~TTrueColorTarget() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // before either is deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC DC() const { return dc_; }
    uint32_t At(int x, int y) const {  // 0x00RRGGBB
        // GDI may hold drawing calls in a batch; without the flush the memory could be read before
        // the copy has reached it.
        GdiFlush();
        return bits_[y * width_ + x] & 0xFFFFFF;
    }

private:
    int width_;
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
    uint32_t* bits_;
};

TEST(DIB8Picture, WidthIsRoundedUpToEightButBoundsKeepTheAskedSize) {
    struct TCase {
        int32_t Width, Height, Stride;
    };
    // 301 goes up to 304, which is 38 * 8, and 1 goes up to 8, while 304 and 8 are multiples
    // already and stay. A multiple of eight also meets the four-byte row alignment of a DIB, so
    // Stride is both the bitmap's width and its bytes per row.
    for (const TCase& c : {TCase{301, 20, 304}, TCase{304, 20, 304}, TCase{1, 1, 8}, TCase{8, 50, 8}}) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        const RGBQUAD palette[1] = {Quad(1, 2, 3)};
        TDIB8Picture picture(c.Width, c.Height, 1, palette);
        EXPECT_EQ(picture.Stride, c.Stride);
        EXPECT_EQ(picture.BoundsRect.left, 0);
        EXPECT_EQ(picture.BoundsRect.top, 0);
        EXPECT_EQ(picture.BoundsRect.right, c.Width);
        EXPECT_EQ(picture.BoundsRect.bottom, c.Height);
        DIBSECTION section = {};
        // GetObject fills the whole DIBSECTION, and returns its size, only for a DIB section; for
        // another bitmap it would return the size of the BITMAP part.
        ASSERT_EQ(GetObjectA(picture.Bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmWidth, c.Stride);
        EXPECT_EQ(section.dsBm.bmHeight, c.Height);
        EXPECT_EQ(section.dsBm.bmBitsPixel, 8);
        EXPECT_EQ(section.dsBmih.biClrUsed, 256u);
        EXPECT_EQ(section.dsBm.bmBits, picture.Bits);
        EXPECT_EQ(GetCurrentObject(picture.DC, OBJ_BITMAP), picture.Bitmap) << "selected for the picture's life";
    }
}

TEST(DIB8Picture, PaletteComesFirstAndTheRestIsBlack) {
    // The source goes on with Quad(9, 9, 9) after the sixth colour, so a picture that read beyond
    // its count of 6 would show that instead of black.
    std::vector<RGBQUAD> palette(300, Quad(9, 9, 9));
    palette[0] = Quad(255, 0, 0);
    TDIB8Picture six(16, 4, 6, palette.data());
    std::vector<RGBQUAD> table = TableOf(six);
    EXPECT_TRUE(table[0] == Quad(255, 0, 0));
    EXPECT_TRUE(table[5] == Quad(9, 9, 9));
    for (int i = 6; i < 256; ++i) EXPECT_TRUE(table[i] == Quad(0, 0, 0)) << i;

    TDIB8Picture many(16, 4, 300, palette.data());  // at most 256 taken
    EXPECT_TRUE(TableOf(many)[255] == Quad(9, 9, 9));
}

TEST(DIB8Picture, SetColorTableWritesCountEntriesOrAllOfThem) {
    // Both sources are longer than a colour table, so the count of 300 below stays within them and
    // only the limit of 256 is tried.
    std::vector<RGBQUAD> gray(300, Quad(50, 50, 50)), white(300, Quad(255, 255, 255));
    struct TCase {
        int32_t Count;
        int Written;
    };
    // Zero and negative counts stand for the whole table and 300 is cut to 256. A caller that
    // passes such a count must therefore supply 256 colours.
    for (const TCase& c : {TCase{6, 6}, TCase{1, 1}, TCase{256, 256}, TCase{0, 256}, TCase{-3, 256}, TCase{300, 256}}) {
        SCOPED_TRACE(c.Count);
        TDIB8Picture picture(8, 2, 256, gray.data());
        picture.SetColorTable(c.Count, white.data());
        const std::vector<RGBQUAD> table = TableOf(picture);
        for (int i = 0; i < 256; ++i) EXPECT_TRUE(table[i] == (i < c.Written ? white[i] : gray[i])) << i;
    }
    TDIB8Picture picture(8, 2, 256, gray.data());
    picture.SetColorTable(6, nullptr);
    EXPECT_TRUE(TableOf(picture)[0] == gray[0]) << "no colours, no change";
}

TEST(DIB8Picture, DrawShowsTheAskedWidthAndANewTableRecoloursWithoutAFill) {
    const RGBQUAD palette[2] = {Quad(10, 20, 30), Quad(200, 100, 0)};
    TDIB8Picture picture(301, 3, 2, palette);
    // The fill runs over Stride, not the asked width, so columns 301 to 303 hold valid indexes too
    // and would show if Draw copied them. Even columns get index 0, odd ones index 1.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < picture.Stride; ++x) picture.Bits[y * picture.Stride + x] = uint8_t(x % 2);
    TTrueColorTarget target(320, 3);
    // White is in neither palette, so a pixel that is still white was not drawn.
    RECT all = {0, 0, 320, 3};
    FillRect(target.DC(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));

    picture.Draw(target.DC());
    EXPECT_EQ(target.At(0, 0), 0x0A141Eu);
    EXPECT_EQ(target.At(299, 2), 0xC86400u);
    EXPECT_EQ(target.At(300, 2), 0x0A141Eu) << "the last asked column";
    EXPECT_EQ(target.At(301, 0), 0xFFFFFFu) << "the rounded-up columns are not copied";

    const std::vector<uint8_t> before(picture.Bits, picture.Bits + picture.Stride * 3);
    const RGBQUAD recoloured[2] = {Quad(0, 0, 255), Quad(0, 255, 0)};
    picture.SetColorTable(2, recoloured);
    picture.Draw(target.DC());
    EXPECT_EQ(target.At(0, 0), 0x0000FFu);
    EXPECT_EQ(target.At(299, 1), 0x00FF00u);
    EXPECT_EQ(std::vector<uint8_t>(picture.Bits, picture.Bits + picture.Stride * 3), before) << "no pixel rewritten";
}

TEST(DIB8Picture, AFillWithACategoryBrushLeavesThatCategorysIndex) {
    // What the views write directly must be what the category brushes would leave.
    PrepareControls();
    TDIB8Picture picture(40, 4, CategoryCount, CategoryResources.Palette);
    for (int i = 0; i < CategoryCount; ++i) {
        // Each cell is three pixels wide and starts five after the last, so the forty columns have
        // room for eight categories. FillRect leaves out the right and bottom edges: cell 2 covers
        // columns 10 to 12 and rows 0 to 2. The check reads its middle column, 11, in the first
        // row of Bits, which has to be a painted row.
        RECT cell = {i * 5, 0, i * 5 + 3, 3};
        FillRect(picture.DC, &cell, CategoryResources.Brushes[i]);
    }
    GdiFlush();
    for (int i = 0; i < CategoryCount; ++i) EXPECT_EQ(picture.Bits[i * 5 + 1], i);
}

}  // namespace
