#pragma once
// Failures of system calls, carrying the system's own text.
#include <windows.h>

#include <string>

#include "errors.h"

// A failed system call: the formatted message, CR LF, and the system's text
// for the error code.
class ESysError : public Exception {
public:
    ESysError(const char* format, const std::string& arg, DWORD code);
};

// Raises Exception, or ESysError with the calling thread's last error code.
[[noreturn]] void RaiseError(const char* format, const std::string& arg, bool withSystemError);

// The system's text for code; "" for 0.
std::string SysErrorText(DWORD code);
