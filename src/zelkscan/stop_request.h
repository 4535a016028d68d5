#pragma once
// The user's request to stop: Ctrl+C (posix: SIGINT, SIGTERM, SIGHUP;
// Windows: Ctrl+C, Ctrl+Break, the console closed), and on Windows a named
// event that the program which started the scan sets (--stop-event). The
// scan finishes the block in hand, writes its records and marks the header.
#include <string>

// Installs the handlers (and watches the event, when named); from then on
// they only set the flag. Raises Exception when the event cannot be had.
void CatchStopRequests(const std::string& stopEvent);
bool StopRequested();
