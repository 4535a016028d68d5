#pragma once
// Creates the main window and pumps messages until WM_QUIT.
#include <string>

// Returns when the main window is gone, or rethrows an exception that a
// window procedure handed over with DeferException. chosenAtStart: the path
// chosen in the start-up open dialog, empty when the log came otherwise.
void RunMessageLoop(const std::wstring& chosenAtStart = std::wstring());
