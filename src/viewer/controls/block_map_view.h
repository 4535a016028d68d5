#pragma once
// The block map view's record and its painting, which the paint benchmark times.
#include <windows.h>

#include <cstdint>

#include "categories.h"
#include "picture_window.h"
#include "scan_log.h"
#include "view_layout.h"

// What the view keeps in slot 0 (stored as its TPictureWindowData part).
struct TBlockMapRecord : TPictureWindowData {
    TMapLayout Layout;
    DWORD LastScrollBarUpdate = 0;  // tick of the bar's last update
    bool ScrollBarPending = false;  // the frame's timer will update the bar
    int32_t Selected = -1;          // the block with the frame, or -1
    COLORREF FrameColor = 0;        // chosen against the colours shown
    bool TrackingLeave = false;     // WM_MOUSELEAVE has been asked for
    int32_t PaintedEnd = 0;         // the picture holds the shown records before this one
};

// Paints log's rows from the layout's top row into picture at pitch blockSize,
// each square in its category under bounds, or by picture's alternate paint,
// and copies the picture to the window.
void RenderMap(const TPictureWindowData& picture, const TMapLayout& layout, const TScanLog& log,
               const TCategoryBounds& bounds, int32_t blockSize);
