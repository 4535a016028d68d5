#pragma once
// The Win32 error code behind a fault of a mapped view of a log (a medium
// that fails or is gone, a file that shrank), whose text the user is shown.
#include <windows.h>

#include <cstdint>

// The code of an in-page error's NTSTATUS as ntdll turns it; ERROR_READ_FAULT
// when the record tells no status, or ntdll knows no code for it.
DWORD InPageErrorCode(const EXCEPTION_RECORD& record);

// The reason for a fault at address inside data, the view of the first size
// bytes of file: the error of a ReadFile of the same page (Wine's faults tell
// no status), else the in-page error's own code. Raises nothing: the
// exception handlers ask it.
DWORD ViewFaultCode(HANDLE file, const uint8_t* data, uint64_t size, const void* address,
                    const EXCEPTION_RECORD& record);
