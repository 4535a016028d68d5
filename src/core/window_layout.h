#pragma once
// The main window's arithmetic: where its parts go at any client size, and
// where a saved window comes back. Plain rectangles in pixels, the window
// unit moves the controls.
#include <cstdint>

#include "plain_rect.h"

// The window as its template lays it out, measured once at its smallest size.
struct TWindowTemplate {
    TRect Client;  // from (0, 0)
    TRect Map;
    TRect Strip;   // under the map, as wide
};

// The parts at one client size. The panel on the right keeps its layout and
// moves with the right edge; the map takes the rest of the room.
struct TWindowParts {
    TRect Map, Strip;
    TRect Graph;         // under the strip, with the gap the map has above the strip; empty without one
    int32_t PanelShift;  // how far right every control of the panel moves
    int32_t WideGrowth;  // how much wider a control that spans the whole window becomes
};

// clientWidth x clientHeight is never taken below the template's client; a
// graph of graphHeight (0: none) takes its room from the map.
TWindowParts LayOutWindow(const TWindowTemplate& layout, int32_t clientWidth, int32_t clientHeight,
                          int32_t graphHeight = 0);

// Where a window saved at saved comes back: at least minWidth x minHeight
// and within the work area that holds it when it lies on a monitor; off
// every monitor, centred in the primary work area at the same size (as much
// of it as fits there).
TRect RestoredWindowRect(const TRect& saved, int32_t minWidth, int32_t minHeight, bool onAMonitor,
                         const TRect& primaryWorkArea);
