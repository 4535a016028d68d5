#pragma once
// Creates the main window and pumps messages until WM_QUIT.
#include "main_window.h"

// Makes the main window from start (see TMainWindowStart), which it empties.
// Returns when the main window is gone, or rethrows an exception that a
// window procedure handed over with DeferException.
void RunMessageLoop(TMainWindowStart& start);
