#include "log_page_fault.h"

#include <windows.h>

#include "atomic_file.h"
#include "error_box.h"
#include "fatal_failure.h"
#include "in_page_error.h"
#include "mapped_file.h"
#include "sys_error.h"

namespace {

LONG CALLBACK OnLogPageFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const bool pageFault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                           record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (!pageFault || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const auto address = reinterpret_cast<const uint8_t*>(record.ExceptionInformation[1]);
    const TMappedFile* file = MappedFileAt(address);
    if (!file) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = ViewFaultCode(file->FileHandle, file->Data, file->SizeLow, address, record);
    // The faulting code cannot go on, and unwinding from here is not possible:
    // after the message the program ends; a later fault, on any thread, waits
    // for the first failure's path to end it.
    if (ShowFatalFailure(ErrorText(ESysError(ReadFailedFormat, file->Path, code)))) {
        RemoveUnfinishedFiles();
        TerminateProcess(GetCurrentProcess(), 0);
    }
    for (;;) Sleep(INFINITE);
}

}  // namespace

void InstallLogPageFaultHandler() { AddVectoredExceptionHandler(1, OnLogPageFault); }
