#pragma once
// The block map view's painting, for the paint benchmark.
#include <windows.h>

// Paints the rows from TopRow into the view's picture and copies it to the window.
void RenderMap(HWND view);
