/*
 * Draws into a picture of one-byte category indexes: records become squares laid out row by row,
 * each painted by a rectangle fill that clips to the picture.
 */
#include "index_canvas.h"

#include <algorithm>
#include <cstring>

#include "categories.h"

void FillIndexRect(const TIndexCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   uint8_t index) {
    if (!canvas.Bits) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, canvas.Width);
    bottom = std::min(bottom, canvas.Height);
    // Without this a negative span would turn into a huge size_t in memset.
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y)
        std::memset(canvas.Bits + int64_t(y) * canvas.Stride + left, index, size_t(right - left));
}

void PaintBlockSquares(const TIndexCanvas& canvas, const TScanRecord* records, int64_t count, int32_t blocksPerRow,
                       int32_t blockSize, int32_t cellSize) {
    int32_t x = 0, y = 0, column = 0;
    for (int64_t k = 0; k < count; ++k) {
        // Rows below the picture would all be clipped away.
        if (y >= canvas.Height) return;
        // With blockSize 8 and cellSize 7 squares start at 0, 8, 16, and the one pixel between
        // them keeps its old value.
        FillIndexRect(canvas, x, y, x + cellSize, y + cellSize, uint8_t(ClassifyTime(records[k].Time)));
        x += blockSize;
        if (++column == blocksPerRow) {
            column = 0;
            x = 0;
            y += blockSize;
        }
    }
}
