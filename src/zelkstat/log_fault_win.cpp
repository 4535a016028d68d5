// A fault inside a log's view (an in-page error: the medium failed or the
// file shrank) ends the process with the read-failure message and exit code
// 2 instead of the crash handler. MinGW has no __try: a vectored handler.
#include <windows.h>

#include <mutex>

#include "console.h"
#include "in_page_error.h"
#include "log_views.h"
#include "sys_error.h"
#include "zelk_log.h"

namespace {

LONG CALLBACK OnLogFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const bool pageFault =
        record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR || record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (!pageFault || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const TLogView* view = LogViewAt(reinterpret_cast<const void*>(record.ExceptionInformation[1]));
    if (!view) return EXCEPTION_CONTINUE_SEARCH;
    // The first fault is reported; the others' threads wait for the end.
    if (!IsFirstLogFault()) Sleep(INFINITE);
    const void* address = reinterpret_cast<const void*>(record.ExceptionInformation[1]);
    const DWORD code = ViewFaultCode(reinterpret_cast<HANDLE>(view->File), view->Begin, view->Size, address, record);
    WriteStderr(LoaderMessage(ReadFailedFormat, view->Path) + "\n" + Utf8FromAnsi(SysErrorText(code)) + "\n");
    TerminateProcess(GetCurrentProcess(), 2);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void WatchLogFaults() {
    static std::once_flag installed;
    std::call_once(installed, [] { AddVectoredExceptionHandler(1, OnLogFault); });
}
