#pragma once
// The Win32 error code behind a fault of a mapped view: an in-page error
// carries the NTSTATUS of the read that failed (a medium that fails or is
// gone), which ntdll turns into the code whose text the user is shown.
#include <windows.h>

// ERROR_READ_FAULT when the record tells no status, or ntdll knows no code for it.
DWORD InPageErrorCode(const EXCEPTION_RECORD& record);
