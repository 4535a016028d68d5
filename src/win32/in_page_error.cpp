/*
 * Turns a fault in a mapped view into a Win32 error code by reading the faulting page again
 * through ReadFile, then falling back on the exception record.
 */
#include "in_page_error.h"

#include <algorithm>

#include "log_read.h"

DWORD InPageErrorCode(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record.NumberParameters < 3) return ERROR_READ_FAULT;
    using TConvert = ULONG(WINAPI*)(LONG);
    static const auto convert = reinterpret_cast<TConvert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlNtStatusToDosError")));
    // The third parameter of an in-page error holds the NTSTATUS, hence the check above for at
    // least three.
    const ULONG_PTR status = record.ExceptionInformation[2];
    const DWORD code = convert && status ? DWORD(convert(LONG(status))) : 0;
    return code && code != ERROR_MR_MID_NOT_FOUND ? code : ERROR_READ_FAULT;
}

DWORD ViewFaultCode(HANDLE file, const uint8_t* data, uint64_t size, const void* address,
                    const EXCEPTION_RECORD& record) {
    constexpr uint64_t PageBytes = 4096;
    // Rounds down to the page's start: offset 10000 gives 8192, and of a view of 10500 bytes only
    // the last 2308 are then read.
    const uint64_t page = uint64_t(static_cast<const uint8_t*>(address) - data) / PageBytes * PageBytes;
    uint8_t bytes[PageBytes];
    if (const DWORD code = ReadLogBytesCode(file, size, page, bytes, DWORD(std::min(PageBytes, size - page))))
        return code;
    return InPageErrorCode(record);
}
