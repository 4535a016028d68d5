#pragma once
// Failures of system calls, carrying the system's own text, and the
// program's errors that name a file.
#include <windows.h>

#include <string>

#include "errors.h"

// A failed system call: the formatted message, CR LF, and the system's text
// for the error code; in the ANSI code page and whole in UTF-8.
class ESysError : public Exception {
public:
    ESysError(const char* format, const std::wstring& arg, DWORD code);
    // arg in the ANSI code page.
    ESysError(const char* format, const std::string& arg, DWORD code);
};

// format (one of the program's cp1251 texts, with one "%s") applied to arg:
// an Exception that keeps arg whole.
Exception ErrorNaming(const char* format, const std::wstring& arg);

// Raises ErrorNaming(format, arg), or ESysError with the calling thread's
// last error code. A narrow arg is in the ANSI code page.
[[noreturn]] void RaiseError(const char* format, const std::wstring& arg, bool withSystemError);
[[noreturn]] void RaiseError(const char* format, const std::string& arg, bool withSystemError);

// The system's text for code, trailing blanks cut, or "0x%08X: unknown
// error" when the system has none; "" for 0. The one source of these texts:
// in UTF-8, in UTF-16, and in the ANSI code page.
std::string SysErrorUtf8(DWORD code);
std::wstring SysErrorWide(DWORD code);
std::string SysErrorText(DWORD code);
