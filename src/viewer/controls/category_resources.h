#pragma once
// Drawing resources and labels derived from the category table.
#include <windows.h>

#include <string>

#include "categories.h"

// The colours as palette entries of the views' 8-bit pictures.
extern RGBQUAD CategoryPalette[CategoryCount];
// Solid brushes of the colours; owned here, shared by the views.
extern HBRUSH CategoryBrushes[CategoryCount];
// "≤3" … "≤500" for the first five bounds; the sixth is set once at start-up.
extern std::wstring CategoryLabels[CategoryCount];

// Rebuilds the palette, the brushes and the first five labels from
// the viewer's category scheme. Each new brush is made before the old goes.
void RebuildCategoryResources();
