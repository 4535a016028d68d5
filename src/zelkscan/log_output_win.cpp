// The scan's log through CreateFileW and writes at explicit offsets.
#include <windows.h>

#include "code_page_text.h"
#include "errors.h"
#include "log_output.h"
#include "scan_messages.h"
#include "sys_error.h"

namespace {

using TLogText = std::string (*)(const std::string& log, const std::string& reason);

// The caller passes GetLastError() as an argument, so the code is taken before the message is
// built and other calls can change it. The text parameter chooses which message wraps the path and
// the reason.
[[noreturn]] void Raise(TLogText text, const std::string& path, DWORD code) {
    throw Exception(text(path, SysErrorUtf8(code)));
}

// Splits a 64-bit offset into the two halves Windows takes: 0x100001000 gives Offset 0x1000 and
// OffsetHigh 1. The event stays null; the handle is opened without FILE_FLAG_OVERLAPPED, so the
// calls still finish before they return.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
}

// Takes over an open handle and closes it in the destructor, so the handle must be valid when
// passed in.
class TWinLogOutput final : public TLogOutput {
public:
    TWinLogOutput(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
    ~TWinLogOutput() override { CloseHandle(file_); }

    uint64_t Size() override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file_, &size)) Raise(LogReadFailedText, path_, GetLastError());
        return uint64_t(size.QuadPart);
    }

    void ReadAt(uint64_t offset, void* data, uint32_t size) override {
        for (uint32_t done = 0; done < size;) {
            // Built anew on each pass, because the offset moves on by what the last read
            // delivered.
            OVERLAPPED at = At(offset + done);
            DWORD got = 0;
            if (!ReadFile(file_, static_cast<char*>(data) + done, size - done, &got, &at))
                Raise(LogReadFailedText, path_, GetLastError());
            // Success with no bytes would never advance done, so it ends the loop as a log shorter
            // than expected.
            if (got == 0) throw Exception(LogReadFailedText(path_, LogShorterReason));
            done += got;
        }
    }

    void WriteAt(uint64_t offset, const void* data, uint32_t size) override {
        for (uint32_t done = 0; done < size;) {
            OVERLAPPED at = At(offset + done);
            DWORD put = 0;
            if (!WriteFile(file_, static_cast<const char*>(data) + done, size - done, &put, &at))
                Raise(LogWriteFailedText, path_, GetLastError());
            // The call succeeded, so GetLastError() has no reason to give; a fixed write fault
            // code stands for it.
            if (put == 0) Raise(LogWriteFailedText, path_, ERROR_WRITE_FAULT);
            done += put;
        }
    }

    void Truncate(uint64_t size) override {
        // The file position matters to nothing else: every other call names its offset.
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(size);
        // SetEndOfFile cuts at the current file position, so the position has to be set first; if
        // that fails, the cut is not tried.
        if (!SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
            Raise(LogWriteFailedText, path_, GetLastError());
    }

    void Flush() override {
        if (!FlushFileBuffers(file_)) Raise(LogWriteFailedText, path_, GetLastError());
    }

private:
    HANDLE file_;
    std::string path_;
};

// Readers may follow the log (FILE_SHARE_READ); no second writer may open
// it, so two scans never write one log, and it cannot be deleted while the
// scan writes it (no FILE_SHARE_WRITE, no FILE_SHARE_DELETE).
HANDLE OpenLog(const std::string& path, DWORD disposition) {
    // The path is UTF-8 and is widened for the Unicode call. Failure comes back as
    // INVALID_HANDLE_VALUE, and the callers must read GetLastError() before doing anything else.
    return CreateFileW(WideFrom(path, CP_UTF8).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::unique_ptr<TLogOutput> CreateLogOutput(const std::string& path) {
    const HANDLE file = OpenLog(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        // Kept at once, since the code is compared twice and then reported.
        const DWORD code = GetLastError();
        // CREATE_NEW refuses an existing file, so the check and the creation are one step and no
        // other program can slip in between.
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) throw Exception(LogExistsText(path));
        Raise(LogOpenFailedText, path, code);
    }
    return std::make_unique<TWinLogOutput>(file, path);
}

std::unique_ptr<TLogOutput> OpenLogOutputToResume(const std::string& path) {
    // OPEN_EXISTING never creates a file, so a mistyped path is reported instead of starting an
    // empty log.
    const HANDLE file = OpenLog(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) Raise(LogOpenFailedText, path, GetLastError());
    return std::make_unique<TWinLogOutput>(file, path);
}
