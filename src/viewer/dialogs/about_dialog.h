#pragma once
// The about box: title, version and author beside a picture of a drive that
// takes the dialog's face colour.
#include <windows.h>

// Runs the about box modally over owner.
void ShowAboutDialog(HWND owner);

// Its dialog procedure (dialog resource 2); public for the tests.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
