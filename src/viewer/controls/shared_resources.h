#pragma once
// Handles shared by the windows, each loaded once and the same after, and
// the one open-file record through which a log is chosen.
#include <windows.h>

HACCEL AccelTable();
HICON MainIcon();
HCURSOR ArrowCursor();
HCURSOR ViewCursor();
HCURSOR HandCursor();
HBRUSH BlackBrush();
extern HWND MainWindow;

constexpr int FileNameBufferSize = 1041;
// The chosen path; never cleared, so each open starts at the previous choice.
extern wchar_t FileNameBuffer[FileNameBufferSize];
extern OPENFILENAMEW OpenLogDialog;

// Sets OpenLogDialog.lStructSize for the running system.
void InitOpenLogDialog();

// Loads the accelerators, icon, cursors and brushes and builds the category resources.
void LoadSharedResources();
// Releases the category brushes; the rest are the system's shared handles.
void FreeSharedResources();
