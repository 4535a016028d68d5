#pragma once
// An off-screen picture of one byte per pixel: an 8-bit DIB section with a
// 256-entry colour table, selected into a memory context of its own. Every
// pixel is an index into the table, so changing the table recolours what was
// painted without painting it again.
#include <windows.h>

#include <cstdint>

#include "index_canvas.h"

class TDIB8Picture {
public:
    // width x height pixels (both positive); the first min(colorCount, 256)
    // table entries from colors, the rest black.
    TDIB8Picture(int32_t width, int32_t height, int32_t colorCount, const RGBQUAD* colors);
    virtual ~TDIB8Picture();
    TDIB8Picture(const TDIB8Picture&) = delete;
    TDIB8Picture& operator=(const TDIB8Picture&) = delete;

    // Rewrites the table from entry 0: count entries when 1..256, else all
    // 256; colors must hold that many. Nothing is repainted. Does nothing
    // without colors.
    void SetColorTable(int32_t count, const RGBQUAD* colors);
    // Copies the whole picture to target at (0, 0).
    void Draw(HDC target) const;
    // The pixels for direct writes; call GdiFlush first when GDI drew into DC.
    TIndexCanvas Canvas() const { return {Bits, Stride, BoundsRect.right, BoundsRect.bottom}; }

    // Set by the constructor, read by the users.
    HBITMAP Bitmap = nullptr;  // owned: the DIB section
    HDC DC = nullptr;          // owned: holds Bitmap for the picture's whole life
    int32_t SavedDC = 0;       // DC's state before Bitmap was selected
    RECT BoundsRect = {};      // (0, 0, the width asked for, the height)
    uint8_t* Bits = nullptr;   // top row first, Stride bytes a row
    int32_t Stride = 0;        // the width rounded up to a multiple of 8
};
