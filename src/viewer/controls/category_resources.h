#pragma once
// Drawing resources and labels derived from the category table.
#include <windows.h>

#include <string>

#include "categories.h"

// What the views draw the categories with, one value derived from the
// viewer's category scheme; read and rebuilt on the window thread only.
struct TCategoryResources {
    // The colours as palette entries of the views' 8-bit pictures.
    RGBQUAD Palette[CategoryCount] = {};
    // Solid brushes of the colours; owned here, shared by the views.
    HBRUSH Brushes[CategoryCount] = {};
    // "≤3" … "≤500" for the first five bounds; the sixth is set once at start-up.
    std::wstring Labels[CategoryCount];
};
extern TCategoryResources CategoryResources;

// Rebuilds the palette, the brushes and the first five labels from
// the viewer's category scheme. Each new brush is made before the old goes.
void RebuildCategoryResources();
