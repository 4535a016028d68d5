#pragma once
// The settings dialog: scale, category bounds and colours.
#include <windows.h>

// Runs the dialog modally over owner. True when it ended with OK: the
// settings are then stored and saved, and the caller redraws with them.
bool ShowSetupDialog(HWND owner);
