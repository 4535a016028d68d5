#pragma once
// The user's request to stop: Ctrl+C (posix: SIGINT, SIGTERM, SIGHUP;
// Windows: Ctrl+C, Ctrl+Break, the console closed). The scan finishes the
// block in hand, writes its records and marks the header.

// Installs the handlers; from then on the signals only set the flag.
void CatchStopRequests();
bool StopRequested();
