#pragma once
// Creates the main window and pumps messages until WM_QUIT.

// Returns when the main window is gone, or rethrows an exception that a
// window procedure handed over with DeferException.
void RunMessageLoop();
