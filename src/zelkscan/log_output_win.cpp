// The scan's log through CreateFileW and writes at explicit offsets.
#include <windows.h>

#include "code_page_text.h"
#include "errors.h"
#include "log_output.h"
#include "sys_error.h"

namespace {

const char* const LogCreateFailedFormat = "Не удалось создать лог \"%s\"";
const char* const LogExistsFormat = "Лог \"%s\" уже есть; продолжить его можно с --resume";
const char* const LogOpenFailedFormat = "Не удалось открыть лог \"%s\"";
const char* const LogReadFailedFormat = "Не удалось прочитать лог \"%s\"";
const char* const LogWriteFailedFormat = "Не удалось записать лог \"%s\"";
const char* const LogShorterText = "Файл короче, чем был.";

std::string Naming(const char* format, const std::string& path) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    return text;
}

[[noreturn]] void Raise(const char* format, const std::string& path, DWORD code) {
    throw Exception(Naming(format, path) + "\n" + SysErrorUtf8(code));
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
}

class TWinLogOutput final : public TLogOutput {
public:
    TWinLogOutput(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
    ~TWinLogOutput() override { CloseHandle(file_); }

    uint64_t Size() override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file_, &size)) Raise(LogReadFailedFormat, path_, GetLastError());
        return uint64_t(size.QuadPart);
    }

    void ReadAt(uint64_t offset, void* data, uint32_t size) override {
        for (uint32_t done = 0; done < size;) {
            OVERLAPPED at = At(offset + done);
            DWORD got = 0;
            if (!ReadFile(file_, static_cast<char*>(data) + done, size - done, &got, &at))
                Raise(LogReadFailedFormat, path_, GetLastError());
            if (got == 0) throw Exception(Naming(LogReadFailedFormat, path_) + "\n" + LogShorterText);
            done += got;
        }
    }

    void WriteAt(uint64_t offset, const void* data, uint32_t size) override {
        for (uint32_t done = 0; done < size;) {
            OVERLAPPED at = At(offset + done);
            DWORD put = 0;
            if (!WriteFile(file_, static_cast<const char*>(data) + done, size - done, &put, &at))
                Raise(LogWriteFailedFormat, path_, GetLastError());
            if (put == 0) Raise(LogWriteFailedFormat, path_, ERROR_WRITE_FAULT);
            done += put;
        }
    }

    void Truncate(uint64_t size) override {
        // The file position matters to nothing else: every other call names its offset.
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(size);
        if (!SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_))
            Raise(LogWriteFailedFormat, path_, GetLastError());
    }

    void Flush() override {
        if (!FlushFileBuffers(file_)) Raise(LogWriteFailedFormat, path_, GetLastError());
    }

private:
    HANDLE file_;
    std::string path_;
};

// Readers may follow the log (FILE_SHARE_READ); no second writer may open
// it, so two scans never write one log, and it cannot be deleted while the
// scan writes it (no FILE_SHARE_WRITE, no FILE_SHARE_DELETE).
HANDLE OpenLog(const std::string& path, DWORD disposition) {
    return CreateFileW(WideFrom(path, CP_UTF8).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::unique_ptr<TLogOutput> CreateLogOutput(const std::string& path) {
    const HANDLE file = OpenLog(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) throw Exception(Naming(LogExistsFormat, path));
        Raise(LogCreateFailedFormat, path, code);
    }
    return std::make_unique<TWinLogOutput>(file, path);
}

std::unique_ptr<TLogOutput> OpenLogOutputToResume(const std::string& path) {
    const HANDLE file = OpenLog(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) Raise(LogOpenFailedFormat, path, GetLastError());
    return std::make_unique<TWinLogOutput>(file, path);
}
