#pragma once
// Creates the main window and pumps messages until WM_QUIT.

// Returns when the main window is gone, or rethrows an exception that a
// window procedure handed over with DeferException.
void RunMessageLoop();

// For a catch block in a window procedure: an exception must not unwind
// through the system's frames, so it is kept, the loop is ended, and
// RunMessageLoop rethrows it to the outermost handler.
void DeferException();
