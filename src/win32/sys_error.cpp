#include "sys_error.h"

ESysError::ESysError(const char* format, const std::string& arg, DWORD code)
    : Exception(FormatMessageText(format, arg) + "\r\n" + SysErrorText(code)) {}

void RaiseError(const char* format, const std::string& arg, bool withSystemError) {
    // Read first: building the message may make system calls of its own.
    const DWORD code = GetLastError();
    if (withSystemError) throw ESysError(format, arg, code);
    throw Exception(FormatMessageText(format, arg));
}

std::string SysErrorText(DWORD code) {
    if (code == 0) return {};
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, text, sizeof text, nullptr);
    return SystemErrorTextFrom(text, length, code);
}
