#include "log_page_fault.h"

#include <windows.h>

#include "mapped_file.h"
#include "program_info.h"
#include "sys_error.h"

namespace {

// The Win32 code of an in-page error's NTSTATUS, where ntdll tells it.
DWORD InPageErrorCode(ULONG_PTR status) {
    using TConvert = ULONG(WINAPI*)(LONG);
    static const auto convert =
        reinterpret_cast<TConvert>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlNtStatusToDosError")));
    const DWORD code = convert && status ? DWORD(convert(LONG(status))) : 0;
    return code && code != ERROR_MR_MID_NOT_FOUND ? code : ERROR_READ_FAULT;
}

LONG CALLBACK OnLogPageFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const bool pageFault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                           record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (!pageFault || record.NumberParameters < 2 || !LogFile || !LogFile->Data) return EXCEPTION_CONTINUE_SEARCH;
    const auto address = reinterpret_cast<const uint8_t*>(record.ExceptionInformation[1]);
    if (address < LogFile->Data || address >= LogFile->Data + LogFile->SizeLow) return EXCEPTION_CONTINUE_SEARCH;
    // Only once: the box's own message loop may paint the map again.
    static LONG entered = 0;
    if (InterlockedExchange(&entered, 1) == 0) {
        const DWORD code = record.NumberParameters >= 3 ? InPageErrorCode(record.ExceptionInformation[2])
                                                        : ERROR_READ_FAULT;
        const ESysError error(ReadFailedFormat, LogFile->FileName, code);
        MessageBoxA(nullptr, error.what(), ProgramTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    // The faulting code cannot go on, and unwinding from here is not possible.
    TerminateProcess(GetCurrentProcess(), 1);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallLogPageFaultHandler() { AddVectoredExceptionHandler(1, OnLogPageFault); }
