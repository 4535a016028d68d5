#pragma once
// The main window: a modeless dialog made from dialog resource 1.
#include <windows.h>

#include <string>

// The dialog's parameter (WM_INITDIALOG's lParam): the path chosen in the
// start-up open dialog, where the window's first open dialog starts; null or
// empty for none.
INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Where the next open dialog of the main window starts: the path chosen last.
std::wstring LastLogChoice(HWND mainWindow);
