#pragma once
// An exception must not unwind through the system's frames: a window
// procedure's catch block hands it over here, the message loop ends, and the
// loop's owner rethrows it to the outermost handler.

// For a catch block in a window procedure: keeps the first exception and
// posts WM_QUIT.
void DeferException();

// Whether an exception is waiting to be rethrown.
bool ExceptionDeferred();

// Forgets any waiting exception (a new message loop starts clean).
void ClearDeferredException();

// Rethrows the waiting exception, if any, and forgets it.
void RethrowDeferredException();
