/*
 * Writes palette indices straight into the bytes of an 8-bit picture, clipped to its size. Both
 * square painters hand their arguments to one template and differ only in how they find a block's
 * index: by classifying its record's time or by reading a ready array.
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
    // An empty width must stop here: a negative one would become a huge size_t in memset. An empty
    // height just runs no loop.
    if (left >= right) return;
    for (int32_t y = top; y < bottom; ++y)
        std::memset(canvas.Bits + int64_t(y) * canvas.Stride + left, index, size_t(right - left));
}

namespace {

// The squares of count blocks, each of the palette index indexOf(k).
template <class TIndexOf>
void PaintSquares(const TIndexCanvas& canvas, int64_t count, int32_t blocksPerRow, int32_t blockSize, int32_t cellSize,
                  TIndexOf indexOf) {
    if (!canvas.Bits || cellSize <= 0 || blocksPerRow <= 0) return;
    // Each grid row: its squares' first pixel line is written block by block,
    // then copied down, so every block is classified once.
    int64_t first = 0;
    for (int32_t y = 0; first < count && y < canvas.Height; first += blocksPerRow, y += blockSize) {
        uint8_t* line = canvas.Bits + int64_t(y) * canvas.Stride;
        const int64_t inRow = std::min<int64_t>(blocksPerRow, count - first);
        int32_t x = 0;
        for (int64_t k = 0; k < inRow && x < canvas.Width; ++k, x += blockSize) {
            const uint8_t index = indexOf(first + k);
            const int32_t end = std::min(x + cellSize, canvas.Width);
            for (int32_t p = x; p < end; ++p) line[p] = index;
        }
        // x now stands one pitch past the last square drawn, so the copied span takes in the gaps.
        const int32_t span = std::min(x, canvas.Width);
        const int32_t lines = std::min(cellSize, canvas.Height - y);
        for (int32_t l = 1; l < lines; ++l) std::memcpy(line + int64_t(l) * canvas.Stride, line, size_t(span));
    }
}

}  // namespace

void PaintBlockSquares(const TIndexCanvas& canvas, const TScanRecord* records, int64_t count,
                       const TCategoryBounds& bounds, int32_t blocksPerRow, int32_t blockSize, int32_t cellSize) {
    PaintSquares(canvas, count, blocksPerRow, blockSize, cellSize,
                 [records, &bounds](int64_t k) { return uint8_t(ClassifyTime(records[k].Time, bounds)); });
}

void PaintIndexSquares(const TIndexCanvas& canvas, const uint8_t* indices, int64_t count, int32_t blocksPerRow,
                       int32_t blockSize, int32_t cellSize) {
    PaintSquares(canvas, count, blocksPerRow, blockSize, cellSize, [indices](int64_t k) { return indices[k]; });
}
