#pragma once
// Handles shared by the windows, each loaded once and the same after.
#include <windows.h>

HACCEL AccelTable();
HICON MainIcon();
HCURSOR ArrowCursor();
HCURSOR ViewCursor();
HCURSOR HandCursor();
HBRUSH BlackBrush();

struct TCategoryResources;
struct TCategoryScheme;

// Loads the accelerators, icon, cursors and brushes and builds categories from scheme.
void LoadSharedResources(TCategoryResources& categories, const TCategoryScheme& scheme);
// Releases the category brushes; the rest are the system's shared handles.
void FreeSharedResources(TCategoryResources& categories);
