#pragma once
// The main window: a modeless dialog made from dialog resource 1.
#include <windows.h>

#include <cstdint>

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The "Окно:" field shows record index's LBA; index is a record of the open log.
void ShowTopLba(int32_t index);
