#pragma once
// A second way for the block map and the strip to paint: palette indices and
// colours that another part of the program chooses (the difference of two
// scans) in place of the categories. Set and read on the window thread only.
#include <windows.h>

#include <cstdint>

#include "DIB8picture.h"

struct TAlternatePaint {
    const RGBQUAD* Palette;  // PaletteCount entries from index 0; the background index stays black
    int32_t PaletteCount;
    // The indices of the open log's blocks [first, first + count).
    void (*BlockIndices)(int32_t first, int32_t count, uint8_t* indices);
    const uint8_t* StripColumns;  // one index a column of the strip
    int32_t StripColumnCount;
};

// Null while the views show the categories; borrowed, never freed here.
extern const TAlternatePaint* AlternatePaint;

// The colour table that the views' pictures take now: the alternate one or the categories'.
void SetViewColors(TDIB8Picture& picture);
