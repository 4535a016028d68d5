#pragma once
// The terms of use: the RTF document of the resources shown in a read-only
// rich edit, in a dialog of its own window class (the COPYLEFT icon).
#include <windows.h>

// Registers the dialog's window class; false when that fails. Called at
// program start, before anything else.
bool RegisterTermsDialogClass();
// Unregisters the class and releases its icon and cursor. At program end.
void UnregisterTermsDialogClass();

// Shows the document modally over owner and returns when it is closed.
void ShowTermsDialog(HWND owner);
