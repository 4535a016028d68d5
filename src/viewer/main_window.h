#pragma once
// The main window: a modeless dialog made from dialog resource 1.
#include <windows.h>

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
