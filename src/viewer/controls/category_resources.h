#pragma once
// Drawing resources and labels derived from the category table.
#include <windows.h>

#include <string>

#include "categories.h"

// What the views draw the categories with, one value derived from a
// category scheme; its owner (the main window) rebuilds it on its thread.
struct TCategoryResources {
    TCategoryResources() = default;
    TCategoryResources(TCategoryResources&& other) noexcept { *this = std::move(other); }
    TCategoryResources& operator=(TCategoryResources&& other) noexcept;
    ~TCategoryResources() { FreeBrushes(); }

    // Deletes the brushes (none is left to a later rebuild).
    void FreeBrushes();

    // The colours as palette entries of the views' 8-bit pictures.
    RGBQUAD Palette[CategoryCount] = {};
    // Solid brushes of the colours; owned here, shared by the views.
    HBRUSH Brushes[CategoryCount] = {};
    // "≤3" … "≤500" for the first five bounds, then "больше".
    std::wstring Labels[CategoryCount];
};

// Rebuilds the palette, the brushes and the labels of resources from scheme.
// Each new brush is made before the old goes.
void RebuildCategoryResources(TCategoryResources& resources, const TCategoryScheme& scheme);
