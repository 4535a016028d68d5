/*
 * Builds an 8-bit picture that GDI reaches through a memory context and callers reach through the
 * bits of the same DIB section. The constructor selects the section into the context and leaves it
 * there; the destructor must take it out first, since a bitmap still selected in a context cannot
 * be deleted.
 */
#include "DIB8picture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "scope_exit.h"

namespace {

constexpr int32_t TableSize = 256;

struct TBitmapInfo256 {
    BITMAPINFOHEADER Header;
    RGBQUAD Colors[TableSize];
};
static_assert(sizeof(TBitmapInfo256) == 1064, "header and a full colour table");

}  // namespace

TDIB8Picture::TDIB8Picture(int32_t width, int32_t height, int32_t colorCount, const RGBQUAD* colors) {
    {
        const HDC screen = GetDC(nullptr);
        TScopeExit releaseScreen([screen] { ReleaseDC(nullptr, screen); });
        auto info = std::make_unique<TBitmapInfo256>();  // zero-filled: the entries past the palette are black
        std::copy_n(colors, std::clamp(colorCount, 0, TableSize), info->Colors);
        // Rounds up to whole groups of 8 pixels: width 13 gives 20 / 8 * 8 = 16, and width 16
        // stays 16.
        Stride = (width + 7) / 8 * 8;
        BITMAPINFOHEADER& header = info->Header;
        header.biSize = sizeof(BITMAPINFOHEADER);
        // The section is as wide as the padded row; BoundsRect keeps the asked width, so Draw
        // leaves the padding out.
        header.biWidth = Stride;
        header.biHeight = -height;  // top-down: row 0 is the top row
        header.biPlanes = 1;
        header.biBitCount = 8;
        header.biCompression = BI_RGB;
        header.biSizeImage = DWORD(Stride) * DWORD(height);
        header.biXPelsPerMeter = 2880;
        header.biYPelsPerMeter = 2880;
        header.biClrUsed = TableSize;
        header.biClrImportant = TableSize;
        void* bits = nullptr;
        Bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint8_t*>(bits);
    }
    DC = CreateCompatibleDC(nullptr);
    SavedDC = SaveDC(DC);
    BITMAP bitmap = {};
    GetObjectA(Bitmap, sizeof bitmap, &bitmap);
    BoundsRect = {0, 0, width, bitmap.bmHeight};
    SelectObject(DC, Bitmap);
}

TDIB8Picture::~TDIB8Picture() {
    RestoreDC(DC, SavedDC);  // puts the context's own bitmap back, freeing the section
    DeleteDC(DC);
    DeleteObject(Bitmap);
}

void TDIB8Picture::SetColorTable(int32_t count, const RGBQUAD* colors) {
    if (!colors) return;
    const UINT entries = count >= 1 && count <= TableSize ? UINT(count) : UINT(TableSize);
    // Changes the table of the section selected in DC, so it depends on Bitmap staying selected
    // there.
    SetDIBColorTable(DC, 0, entries, colors);
}

void TDIB8Picture::Draw(HDC target) const {
    BitBlt(target, 0, 0, BoundsRect.right, BoundsRect.bottom, DC, 0, 0, SRCCOPY);
}
