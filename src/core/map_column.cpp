/*
 * Places the column from the bottom up, the pane first and the strip above it, so that the map
 * gets whatever height is left.
 */
#include "map_column.h"

TMapColumn PlaceMapColumn(const TPixelRect& room, int stripHeight, int gap, bool paneShown) {
    TMapColumn column;
    const int paneHeight = paneShown ? room.Height() * 2 / 7 : 0;
    column.Pane = {room.Left, room.Bottom - paneHeight, room.Right, room.Bottom};
    // A hidden pane takes no gap either, so the strip then reaches the room's bottom.
    const int stripBottom = paneShown ? column.Pane.Top - gap : room.Bottom;
    column.Strip = {room.Left, stripBottom - stripHeight, room.Right, stripBottom};
    column.Map = {room.Left, room.Top, room.Right, column.Strip.Top - gap};
    return column;
}
