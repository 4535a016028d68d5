#include "log_page_fault.h"

#include <windows.h>

#include <algorithm>

#include "fatal_failure.h"
#include "log_read.h"
#include "mapped_file.h"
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

// The system's reason for the fault: the error of a read of the same page
// through ReadFile, else what the exception tells.
DWORD FaultReason(const TMappedFile& file, const uint8_t* address, const EXCEPTION_RECORD& record) {
    constexpr uint32_t PageBytes = 4096;
    const uint32_t page = uint32_t(address - file.Data) / PageBytes * PageBytes;
    uint8_t bytes[PageBytes];
    if (const DWORD code = ReadLogBytesCode(file.FileHandle, file.SizeLow, page, bytes,
                                            std::min<uint32_t>(PageBytes, file.SizeLow - page)))
        return code;
    return record.NumberParameters >= 3 ? InPageErrorCode(record.ExceptionInformation[2]) : ERROR_READ_FAULT;
}

LONG CALLBACK OnLogPageFault(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const bool pageFault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                           record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (!pageFault || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const auto address = reinterpret_cast<const uint8_t*>(record.ExceptionInformation[1]);
    const TMappedFile* file = MappedFileAt(address);
    if (!file) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = FaultReason(*file, address, record);
    // The faulting code cannot go on, and unwinding from here is not possible:
    // after the message the program ends; a later fault, on any thread, waits
    // for the first failure's path to end it.
    if (ShowFatalFailure(ESysError(ReadFailedFormat, file->FileName, code).what()))
        TerminateProcess(GetCurrentProcess(), 0);
    for (;;) Sleep(INFINITE);
}

}  // namespace

void InstallLogPageFaultHandler() { AddVectoredExceptionHandler(1, OnLogPageFault); }
