#pragma once
// A second way for the block map and the strip to paint: palette indices and
// colours that their owner chooses (the difference of two scans) in place of
// the categories. The owner hands it to a view by VIEW_SETPAINT or
// SCALEVIEW_SETPAINT, and the view keeps it in its window record.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "DIB8picture.h"

struct TAlternatePaint {
    const RGBQUAD* Palette;  // PaletteCount entries from index 0; the background index stays black
    int32_t PaletteCount;
    // The indices of the open log's blocks [first, first + count).
    std::function<void(int32_t first, int32_t count, uint8_t* indices)> BlockIndices;
    const uint8_t* StripColumns;  // one index a column of the strip
    int32_t StripColumnCount;
};

struct TPictureWindowData;

// The colour table of a view's picture: its paint's, or its source's categories without one.
void SetViewColors(const TPictureWindowData& view);
