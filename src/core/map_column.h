#pragma once
// The main window's left column: the block map, the strip under it and the
// latency pane under the strip, in pixels.
struct TPixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Height() const { return Bottom - Top; }
    bool operator==(const TPixelRect& o) const {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

struct TMapColumn {
    TPixelRect Map, Strip, Pane;
};

// The column in room (from the map's top to the lowest bottom of the three),
// the parts gap pixels apart. A shown pane takes 2/7 of the room from the
// map; a hidden one is empty at the room's bottom, and the map takes its room.
TMapColumn PlaceMapColumn(const TPixelRect& room, int stripHeight, int gap, bool paneShown);
