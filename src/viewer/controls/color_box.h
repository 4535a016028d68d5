#pragma once
// The colour box's per-window record (extra slot 0).
#include <windows.h>

struct TColorBoxData {
    HDC WindowDC = nullptr;  // the box's own context (CS_OWNDC), kept for its whole life
    RECT ClientRect = {};    // read at creation; the box is never resized
    COLORREF Color = 0;      // 0x00BBGGRR, black at creation
    HBRUSH Brush = nullptr;  // owned: a solid brush of Color
    bool Focusable = false;  // created with WS_TABSTOP
    bool Focused = false;    // the focus frame is shown
};
