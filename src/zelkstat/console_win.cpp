/*
 * Carries the program's UTF-8 text to and from Windows, whose wide calls take UTF-16. Console
 * output is converted, while redirected output stays UTF-8. WriteWholeFile fills a temporary file
 * beside the target and moves it into place once its data is flushed, turning a failure's code
 * into text through SystemText.
 */
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "code_page_text.h"
#include "console.h"

namespace {

void WriteTo(DWORD which, const std::string& text) {
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode, written;
    // Succeeds only for a real console, where WriteConsoleW shows the text whatever the console's
    // code page is.
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = WideFrom(text, CP_UTF8);
        WriteConsoleW(out, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    // Redirected to a file or a pipe: the UTF-8 bytes as they are.
    for (size_t done = 0; done < text.size(); done += written)
        if (!WriteFile(out, text.data() + done, DWORD(text.size() - done), &written, nullptr) || written == 0) return;
}

}  // namespace

std::string AnsiFromUtf8(const std::string& text) { return NarrowFrom(WideFrom(text, CP_UTF8), CP_ACP); }
std::string Utf8FromAnsi(const std::string& text) { return NarrowFrom(WideFrom(text, CP_ACP), CP_UTF8); }

// main's argv is ignored because it comes in the ANSI code page; the command line is split anew
// from its UTF-16 form. The loop starts at 1 to pass over the program's name, and the array is
// freed with LocalFree, as CommandLineToArgvW requires.
std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(NarrowFrom(wide[i], CP_UTF8));
    LocalFree(wide);
    return arguments;
}

void WriteStdout(const std::string& text) { WriteTo(STD_OUTPUT_HANDLE, text); }
void WriteStderr(const std::string& text) { WriteTo(STD_ERROR_HANDLE, text); }

// The system already speaks the user's language: FormatMessage's texts.
void UseUserLanguage() {}

namespace {

// The system's text for code in UTF-8, without its line break.
std::string SystemText(DWORD code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast of a pointer
    // to a pointer. For a code without a message the length is 0 and text stays null, so the
    // fallback below names the number.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
    return wide.empty() ? "Ошибка " + std::to_string(code) : NarrowFrom(wide, CP_UTF8);
}

bool WriteAllTo(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    for (size_t done = 0; done < bytes.size(); done += written) {
        // WriteFile counts in 32 bits, so a large text goes in pieces of at most 1 GiB: 2.5 GiB is
        // written as 1, 1 and 0.5.
        const DWORD piece = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
        if (!WriteFile(file, bytes.data() + done, piece, &written, nullptr) || written == 0) return false;
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    const std::wstring target = WideFrom(path, CP_UTF8);
    const std::wstring temporary = target + L".zelkstat-" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemText(GetLastError());
        return false;
    }
    bool done = WriteAllTo(file, bytes) && FlushFileBuffers(file);
    // Taken before CloseHandle, which may set another error.
    DWORD code = done ? 0 : GetLastError();
    if (!CloseHandle(file) && done) {
        done = false;
        code = GetLastError();
    }
    // The handle is closed by now; it was opened without sharing, so the move would fail while it
    // was open.
    if (done && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // With done still true it was the move that failed, and its error must be read before
    // DeleteFileW can replace it.
    reason = SystemText(done ? GetLastError() : code);
    DeleteFileW(temporary.c_str());
    return false;
}
