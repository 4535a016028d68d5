// MinGW has no __try: a vectored handler.
#include "log_fault_win.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "code_page_text.h"
#include "console.h"
#include "in_page_error.h"
#include "mapped_file.h"
#include "sys_error.h"
#include "zelk_log.h"
#include "zelkstat_process.h"

namespace {

// Runs on the faulting thread, and passes on each exception that is not a page fault inside a
// mapped log, so other faults take their usual course.
LONG CALLBACK OnLogFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const bool pageFault =
        record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR || record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (!pageFault || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    // For both codes the second parameter is the address that was touched; the first tells the
    // kind of access.
    const void* address = reinterpret_cast<const void*>(record.ExceptionInformation[1]);
    const TMappedFile* file = MappedFileAt(address);
    if (!file) return EXCEPTION_CONTINUE_SEARCH;
    // The first fault is reported; the others' threads wait for the end.
    if (ZelkstatProcess.FaultTaken.exchange(true)) Sleep(INFINITE);
    const DWORD code = ViewFaultCode(file->FileHandle, file->Data, file->SizeLow, address, record);
    WriteStderr(LoaderMessage(ReadFailedFormat, NarrowFrom(file->Path, CP_UTF8)) + "\n" +
                SysErrorUtf8(code) + "\n");
    // Ends the process without running destructors or exit handlers, as the thread stopped in the
    // middle of a read.
    TerminateProcess(GetCurrentProcess(), 2);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void WatchLogFaults() {
    // The 1 puts the handler ahead of those already registered.
    std::call_once(ZelkstatProcess.FaultHandlerInstalled, [] { AddVectoredExceptionHandler(1, OnLogFault); });
}
