// Ctrl+C, Ctrl+Break, the console's close and the starter's named event as a request to stop.
#include <windows.h>

#include "code_page_text.h"
#include "console_process.h"
#include "errors.h"
#include "scan_messages.h"
#include "stop_request.h"
#include "sys_error.h"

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

// On a thread of the system's pool, once the event is set.
void CALLBACK OnStopEvent(void*, BOOLEAN) { ConsoleProcess.StopRequested = true; }

// The starter (the viewer) made the event; an elevated scan may open it,
// since it runs as the same user. One that is gone already is made anew,
// so that the scan of a starter that has ended runs on.
void WatchStopEvent(const std::string& name) {
    const HANDLE event = CreateEventExW(nullptr, WideFrom(name, CP_UTF8).c_str(), CREATE_EVENT_MANUAL_RESET, SYNCHRONIZE);
    HANDLE wait = nullptr;
    if (!event || !RegisterWaitForSingleObject(&wait, event, OnStopEvent, nullptr, INFINITE, WT_EXECUTEONLYONCE))
        throw Exception(StopEventFailedText(name, SysErrorUtf8(GetLastError())));
    // Both handles last as long as the process.
}

}  // namespace

void CatchStopRequests(const std::string& stopEvent) {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (!stopEvent.empty()) WatchStopEvent(stopEvent);
}

bool StopRequested() { return ConsoleProcess.StopRequested; }
