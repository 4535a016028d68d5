#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "atomic_file.h"
#include "code_page_text.h"
#include "console.h"
#include "dll_search.h"
#include "sys_error.h"

namespace {

// False with the thread's last error set.
bool WriteTo(HANDLE out, const std::string& text) {
    DWORD mode, written;
    if (GetConsoleMode(out, &mode)) {
        const std::wstring wide = WideFrom(text, CP_UTF8);
        return WriteConsoleW(out, wide.data(), DWORD(wide.size()), &written, nullptr) != 0;
    }
    // Redirected to a file or a pipe: the UTF-8 bytes as they are.
    for (size_t done = 0; done < text.size(); done += written) {
        if (!WriteFile(out, text.data() + done, DWORD(text.size() - done), &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
    }
    return true;
}

}  // namespace

void PrepareTheProcess() { RestrictDllSearchToSystem(); }

bool WriteStream(TStream stream, const std::string& text, std::string& reason) {
    const HANDLE out = GetStdHandle(stream == TStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // No stream at all (a program started without one): nothing to write to, no failure.
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty() || WriteTo(out, text)) return true;
    reason = SysErrorUtf8(GetLastError());
    return false;
}

bool StreamIsTerminal(TStream stream) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(stream == TStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), &mode) != 0;
}

std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(NarrowFrom(wide[i], CP_UTF8));
    LocalFree(wide);
    return arguments;
}

// The system already speaks the user's language: FormatMessage's texts.
void UseUserLanguage() {}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason) {
    try {
        WriteFileAtomically(WideFrom(path, CP_UTF8), bytes);
        return true;
    } catch (const TSaveError& error) {
        reason = NarrowFrom(error.Reason, CP_UTF8);
        return false;
    }
}
