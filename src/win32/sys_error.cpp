/*
 * Builds exceptions whose text exists twice, in the ANSI code page and in UTF-8, and turns system
 * error codes into text. Both RaiseError overloads capture the thread's last error and meet in the
 * wide one, which throws. System texts start in SysErrorUtf8; the UTF-16 form is converted from it
 * and the ANSI form from that, so they agree.
 */
#include "sys_error.h"

#include "code_page_text.h"

namespace {

// The message and its second line, in both forms.
Exception WithSystemText(const Exception& message, DWORD code) {
    return Exception(message.Message() + "\r\n" + SysErrorText(code), message.Utf8Text() + "\r\n" + SysErrorUtf8(code));
}

}  // namespace

ESysError::ESysError(const char* format, const std::wstring& arg, DWORD code)
    : Exception(WithSystemText(ErrorNaming(format, arg), code)) {}

ESysError::ESysError(const char* format, const std::string& arg, DWORD code)
    : ESysError(format, WideFrom(arg, CP_ACP), code) {}

Exception ErrorNaming(const char* format, const std::wstring& arg) {
    // Each form is formatted from the wide arg on its own, so characters the ANSI code page lacks
    // survive in the UTF-8 one.
    return Exception(FormatMessageText(format, NarrowFrom(arg, CP_ACP)),
                     FormatMessageText(Utf8FromProgramText(format).c_str(), NarrowFrom(arg, CP_UTF8)));
}

void RaiseError(const char* format, const std::wstring& arg, bool withSystemError) {
    // Read first: building the message may make system calls of its own.
    const DWORD code = GetLastError();
    if (withSystemError) throw ESysError(format, arg, code);
    throw ErrorNaming(format, arg);
}

void RaiseError(const char* format, const std::string& arg, bool withSystemError) {
    // The conversion below may change the thread's last error, so the code is saved first and put
    // back for the wide overload, which reads it again.
    const DWORD code = GetLastError();
    const std::wstring wide = WideFrom(arg, CP_ACP);
    SetLastError(code);
    RaiseError(format, wide, withSystemError);
}

std::string SysErrorUtf8(DWORD code) {
    if (code == 0) return {};
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::string utf8 = length ? NarrowFrom(std::wstring(text, length), CP_UTF8) : std::string();
    LocalFree(text);
    return SystemErrorTextFrom(utf8.data(), utf8.size(), code);
}

std::wstring SysErrorWide(DWORD code) { return WideFrom(SysErrorUtf8(code), CP_UTF8); }

std::string SysErrorText(DWORD code) { return NarrowFrom(SysErrorWide(code), CP_ACP); }
