/*
 * Resizes the view's grid, and finds the next block of a category below the top row and scrolls to
 * it.
 */
#include "zoom_search.h"

#include "block_search.h"
#include "block_size.h"
#include "main_window.h"
#include "mapped_file.h"
#include "scan_log.h"
#include "vararuvido_config.h"
#include "vararuvido_ctls.h"

void ZoomBy(HWND view, int32_t delta) {
    const int32_t size = ZoomedBlockSize(BlockSize, delta);
    if (size == BlockSize) return;
    // Both sizes must be set before SendMessageA, which returns only after the view has handled
    // the relayout.
    BlockSize = size;
    CellSize = CellSizeFor(size);
    // The view keeps its first block in the top row where the new grid allows.
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
}

void FindNextBlock(HWND view, int32_t category) {
    CheckOpenLogWhole();
    // With TopRow 3, below MaxTopRow, and 50 blocks per row, the search starts at record 200.
    const int32_t start = SearchStartIndex(TopRow, MaxTopRow, BlocksPerRow, RecordCount);
    const int32_t found =
        FindRecordInRange(LogRecords, RecordCount, start, CategoryTimeRange(CategoryBounds, category));
    ShowFoundBlock(view, found);
}

void ShowFoundBlock(HWND view, int32_t found) {
    if (found < 0) return;
    SendMessageA(view, VIEW_SCROLLTOROW, 0, found / BlocksPerRow);
    ShowTopLba(found);
}
