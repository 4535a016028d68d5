/*
 * Translates the NTSTATUS of an in-page fault into a Win32 code, with ERROR_READ_FAULT as the
 * fallback.
 */
#include "in_page_error.h"

DWORD InPageErrorCode(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR || record.NumberParameters < 3) return ERROR_READ_FAULT;
    using TConvert = ULONG(WINAPI*)(LONG);
    static const auto convert = reinterpret_cast<TConvert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlNtStatusToDosError")));
    const ULONG_PTR status = record.ExceptionInformation[2];
    const DWORD code = convert && status ? DWORD(convert(LONG(status))) : 0;
    // ERROR_MR_MID_NOT_FOUND is how RtlNtStatusToDosError reports a status it has no mapping for.
    return code && code != ERROR_MR_MID_NOT_FOUND ? code : ERROR_READ_FAULT;
}
