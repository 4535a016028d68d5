#pragma once
// The failure that ends the program (a log that can no longer be read, a
// start that cannot go on) reaches the user once, whole, in one error box
// that stays until the user closes it.
#include <string>

// Shows message in the program's error box and returns true once the user
// has closed it; returns false at once, showing nothing, when an earlier
// failure's box has been shown (its path ends the program). Any thread may
// call it, an exception handler too. The box runs on a thread of its own
// while the caller waits without handling messages: nothing re-enters the
// caller's windows meanwhile, and no WM_QUIT of the caller's queue reaches
// the box.
bool ShowFatalFailure(const std::wstring& message);
