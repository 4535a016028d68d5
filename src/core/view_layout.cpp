/*
 * Lays square blocks out in a grid and works out from it which records are on screen, where
 * scrolling leads, which block lies under a point and where its frame goes. ComputeViewLayout
 * produces the numbers the other functions take, and nothing is kept between calls. Row times
 * blocks per row is computed in 64 bits, since the product can exceed int32_t.
 */
#include "view_layout.h"

#include <algorithm>

// Only whole rows count as visible. A 305 x 204 view at blockSize 10 with 1000 records gets 30
// blocks per row, 34 rows (33 full, one of 10), 20 visible rows, MaxTopRow 14 and PageRows 10.
TViewLayout ComputeViewLayout(int32_t viewWidth, int32_t viewHeight, int32_t blockSize, int32_t recordCount) {
    TViewLayout layout;
    recordCount = std::max(recordCount, 0);
    layout.BlocksPerRow = std::max(viewWidth / blockSize, 1);  // one column rather than a division by zero
    // Rounded up through the remainder, because adding BlocksPerRow - 1 first could overflow near
    // INT32_MAX.
    layout.RowCount = recordCount / layout.BlocksPerRow + (recordCount % layout.BlocksPerRow != 0 ? 1 : 0);
    if (layout.RowCount == 0) layout.RowCount = 1;
    layout.CellSize = blockSize - 1;
    layout.GridWidth = layout.BlocksPerRow * blockSize;
    layout.VisibleRows = std::max(viewHeight, 0) / blockSize;
    layout.GridHeight = layout.VisibleRows * blockSize;
    layout.VisibleBlocks = layout.VisibleRows * layout.BlocksPerRow;
    layout.MaxTopRow = std::max(layout.RowCount - layout.VisibleRows, 0);
    layout.PageRows = layout.VisibleRows / 2;
    return layout;
}

TShownRecords ShownRecords(const TMapLayout& layout, int32_t recordCount) {
    const int64_t first = std::min<int64_t>(int64_t(layout.TopRow) * layout.BlocksPerRow, std::max(recordCount, 0));
    return {int32_t(first), int32_t(std::min<int64_t>(layout.VisibleBlocks, recordCount - first))};
}

int32_t ScrolledTopRow(int32_t code, int32_t topRow, int32_t maxTopRow, int32_t pageRows, int32_t trackPosition) {
    switch (code) {
        case ScrollLineUp: return topRow > 0 ? topRow - 1 : topRow;
        case ScrollLineDown: return topRow < maxTopRow ? topRow + 1 : topRow;
        case ScrollPageUp: return std::max(topRow - pageRows, 0);
        case ScrollPageDown: return std::min(topRow + pageRows, maxTopRow);
        case ScrollThumbTrack: return ClampRow(trackPosition, maxTopRow);
        case ScrollTop: return 0;
        case ScrollBottom: return maxTopRow;
        default: return topRow;  // ScrollThumbPosition: the track already went there
    }
}

int32_t ClampRow(int64_t row, int32_t maxTopRow) {
    // The lower limit is applied last, so a negative maxTopRow still yields 0.
    if (row > maxTopRow) row = maxTopRow;
    if (row < 0) row = 0;
    return int32_t(row);
}

int32_t CentredTopRow(int64_t index, int32_t blocksPerRow, int32_t visibleRows, int32_t maxTopRow) {
    const int64_t row = index / std::max(blocksPerRow, 1);
    // Block 1000 at 30 per row is in row 33; with 10 visible rows, 4 go above it and row 29 comes
    // out on top.
    return ClampRow(row - std::max(visibleRows - 1, 0) / 2, maxTopRow);
}

int64_t RowOfFirstBlock(int32_t topRow, int32_t oldBlocksPerRow, int32_t newBlocksPerRow) {
    // Row 10 of 30 blocks starts at block 300, which at 40 per row lies in row 7.
    return int64_t(topRow) * oldBlocksPerRow / newBlocksPerRow;
}

TBlockAt BlockAtPoint(int32_t x, int32_t y, int32_t gridWidth, int32_t gridHeight, int32_t blockSize,
                      int32_t blocksPerRow, int32_t topRow, int32_t recordCount) {
    TBlockAt at;
    // Without the right-edge test, a point past the last column would be counted into the next
    // row.
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return at;
    const int64_t index = x / blockSize + (int64_t(y / blockSize) + topRow) * blocksPerRow;
    if (index >= recordCount) {
        at.Hit = TBlockHit::NoBlock;
        return at;
    }
    at.Hit = TBlockHit::Block;
    at.Index = int32_t(index);
    return at;
}

TRect SelectionFrameRect(const TMapLayout& layout, int32_t blockSize, int32_t index, int32_t recordCount) {
    if (index < 0 || index >= recordCount) return {};
    const int64_t row = int64_t(index / layout.BlocksPerRow) - layout.TopRow;
    if (row < 0 || row >= layout.VisibleRows) return {};
    const int32_t left = index % layout.BlocksPerRow * blockSize, top = int32_t(row) * blockSize;
    return {left - FrameThickness, top - FrameThickness, left + layout.CellSize + FrameThickness,
            top + layout.CellSize + FrameThickness};
}
