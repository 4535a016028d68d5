#pragma once
// Painting into 8-bit pictures by palette index: the bytes a fill with the
// brush of colour-table entry i leaves, written straight into the pixels.
#include <cstdint>

#include "categories.h"
#include "scan_record.h"

// Pixels of one 8-bit picture: Height rows of Stride bytes, top row first;
// only the first Width bytes of a row are shown.
struct TIndexCanvas {
    uint8_t* Bits = nullptr;
    int32_t Stride = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The colour-table entry of both views' black background: the first one after
// the categories, which the pictures keep black. Not the entry a black brush
// would match, so that a black category colour never takes the background
// along when the colour table changes.
constexpr uint8_t BackgroundIndex = 6;

// Sets the pixels of [left, right) x [top, bottom) to index, clipped to the
// canvas. A canvas without bits is left alone.
void FillIndexRect(const TIndexCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t index);

// Paints count records as squares of cellSize at pitch blockSize, blocksPerRow
// to a row, starting at the top left; each square holds its record's category
// under bounds (ClassifyTime). The gaps right of the squares are copied down from the
// row's first pixel line, so on a cleared canvas they keep the background;
// the lines between the rows are not touched.
void PaintBlockSquares(const TIndexCanvas& canvas, const TScanRecord* records, int64_t count,
                       const TCategoryBounds& bounds, int32_t blocksPerRow, int32_t blockSize, int32_t cellSize);

// The same squares, each of the palette index indices[k] that the caller chose.
void PaintIndexSquares(const TIndexCanvas& canvas, const uint8_t* indices, int64_t count, int32_t blocksPerRow,
                       int32_t blockSize, int32_t cellSize);
