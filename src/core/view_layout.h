#pragma once
// The block map's arithmetic: grid layout, scrolling, hit-testing. Plain values
// in, plain values out; the view keeps the results in its window record.
#include <cstdint>

#include "plain_rect.h"

struct TViewLayout {
    int32_t BlocksPerRow = 1;
    int32_t RowCount = 1;
    int32_t CellSize = 0;
    int32_t VisibleRows = 0;
    int32_t VisibleBlocks = 0;
    int32_t GridWidth = 0;
    int32_t GridHeight = 0;
    int32_t MaxTopRow = 0;
    int32_t PageRows = 0;
};

// What one block map shows: the grid laid out in its picture and the row at its top.
struct TMapLayout : TViewLayout {
    int32_t ViewWidth = 0, ViewHeight = 0;  // the picture's size, fixed at creation
    int32_t TopRow = 0;                     // first row shown, 0..MaxTopRow
};

// The records a map shows: from the first of its top row, as many as its
// visible rows hold of the recordCount there are.
struct TShownRecords {
    int32_t First = 0, Count = 0;
};
TShownRecords ShownRecords(const TMapLayout& layout, int32_t recordCount);

// The grid of recordCount blocks at pitch blockSize in a view of the given size.
// A view narrower than one block still gets one block per row.
TViewLayout ComputeViewLayout(int32_t viewWidth, int32_t viewHeight, int32_t blockSize, int32_t recordCount);

// Scroll-bar codes, numbered as the system numbers them.
enum TScrollCode : int32_t {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8,
};

// The top row after one scroll step from topRow. trackPosition is the thumb's
// full (32-bit) position, used by ScrollThumbTrack only; it is clamped to the range.
int32_t ScrolledTopRow(int32_t code, int32_t topRow, int32_t maxTopRow, int32_t pageRows, int32_t trackPosition);

// row within 0..maxTopRow.
int32_t ClampRow(int64_t row, int32_t maxTopRow);

// The top row that puts block index's row in the middle of visibleRows,
// within 0..maxTopRow.
int32_t CentredTopRow(int64_t index, int32_t blocksPerRow, int32_t visibleRows, int32_t maxTopRow);

// The row that holds the block first shown at topRow with oldBlocksPerRow
// when the rows hold newBlocksPerRow blocks (not yet clamped).
int64_t RowOfFirstBlock(int32_t topRow, int32_t oldBlocksPerRow, int32_t newBlocksPerRow);

// What lies under a point of the view.
enum class TBlockHit { Outside, NoBlock, Block };
struct TBlockAt {
    TBlockHit Hit = TBlockHit::Outside;
    int32_t Index = -1;  // the block under the point, -1 unless Hit is Block
};

// The block under (x, y): a point in the gap right of or below a square
// belongs to that square; points outside the grid are Outside, and the
// grid's cells past the last record are NoBlock.
TBlockAt BlockAtPoint(int32_t x, int32_t y, int32_t gridWidth, int32_t gridHeight, int32_t blockSize,
                      int32_t blocksPerRow, int32_t topRow, int32_t recordCount);

// The selected block's frame: FrameThickness pixels around the square of
// block index, over the gaps and the neighbours' edges, so that the square
// keeps its colour. Empty when the block is not on screen; not clipped to
// the view otherwise.
constexpr int32_t FrameThickness = 2;
TRect SelectionFrameRect(const TMapLayout& layout, int32_t blockSize, int32_t index, int32_t recordCount);
