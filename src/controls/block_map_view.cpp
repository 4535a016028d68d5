/*
 * Holds the block map's layout and scroll values; its window procedure passes every message to
 * DefWindowProcA.
 */
#include "vararuvido_ctls.h"

int32_t ViewWidth, ViewHeight;
int32_t BlocksPerRow, RowCount, VisibleRows, VisibleBlocks;
int32_t GridWidth, GridHeight, MaxTopRow, PageRows;
int32_t TopRow;

LRESULT CALLBACK ViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
