#pragma once
// Handles shared by the windows, each loaded once and the same after.
#include <windows.h>

HACCEL AccelTable();
HICON MainIcon();
HCURSOR ArrowCursor();
HCURSOR ViewCursor();
HCURSOR HandCursor();
HBRUSH BlackBrush();
extern HWND MainWindow;

// Loads the accelerators, icon, cursors and brushes and builds the category resources.
void LoadSharedResources();
// Releases the category brushes; the rest are the system's shared handles.
void FreeSharedResources();
