// Ctrl+C, Ctrl+Break and the console's close as a request to stop.
#include <windows.h>

#include "console_process.h"
#include "stop_request.h"

namespace {

// The system calls this on a thread of its own. Ctrl+C and Ctrl+Break are
// answered at once: the scan sees the flag after its block. Closing the
// console (or the session's end) ends the process as soon as this returns,
// so the handler holds on instead: the scan finishes its block, writes the
// header and returns from main, and the process's exit ends this thread
// too. The system gives it about 5 seconds, then ends the process anyway.
BOOL WINAPI OnConsoleControl(DWORD event) {
    ConsoleProcess.StopRequested = true;
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void CatchStopRequests() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool StopRequested() { return ConsoleProcess.StopRequested; }
