#pragma once
// Handles taken at start-up and shared by the windows, and the one
// open-file record through which a log is chosen.
#include <windows.h>

extern HACCEL AccelTable;
extern HICON MainIcon;
extern HCURSOR ArrowCursor;
extern HCURSOR ViewCursor;
extern HCURSOR HandCursor;
extern HBRUSH BlackBrush;
extern HWND MainWindow;

constexpr int FileNameBufferSize = 1041;
// The chosen path; never cleared, so each open starts at the previous choice.
extern wchar_t FileNameBuffer[FileNameBufferSize];
extern OPENFILENAMEW OpenLogDialog;

// Sets OpenLogDialog.lStructSize for the running system.
void InitOpenLogDialog();

// Loads the accelerators, icon, cursors and brushes and builds the category resources.
void LoadSharedResources();
// Releases what LoadSharedResources took, except the accelerators.
void FreeSharedResources();
