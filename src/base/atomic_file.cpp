/*
 * Saves a file by writing a temporary one beside the target and moving it over the target once its
 * data is flushed. The constructor creates the temporary, Write fills it and Commit, called last,
 * replaces the target. Without a successful Commit the destructor deletes the temporary. Failures
 * throw TSaveError with the system's text.
 */
#include "atomic_file.h"

#include <algorithm>

namespace {

std::wstring SystemText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = length ? std::wstring(text, length) : L"Ошибка " + std::to_wstring(code);
    LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r')) result.pop_back();
    return result;
}

}  // namespace

TAtomicFile::TAtomicFile(const std::wstring& target) : target_(target) {
    // A name of this process's own, so that two saves never share one.
    for (unsigned attempt = 0; file_ == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
        file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD code = GetLastError();
        if (file_ == INVALID_HANDLE_VALUE && (code != ERROR_FILE_EXISTS || attempt == 100)) {
            temporary_.clear();
            Fail(code);
        }
    }
}

TAtomicFile::~TAtomicFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
}

void TAtomicFile::Fail(DWORD code) const {
    const std::wstring reason = SystemText(code);
    throw TSaveError{L"Не удалось записать файл \"" + target_ + L"\":\n" + reason, reason};
}

void TAtomicFile::Write(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // Pieces of at most 16 MiB keep the size within a DWORD: 20 MiB goes as 16 and then 4.
        const DWORD piece = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data() + done, piece, &written, nullptr) || written == 0) Fail(GetLastError());
        done += written;
    }
}

void TAtomicFile::Commit() {
    if (!FlushFileBuffers(file_)) Fail(GetLastError());
    const HANDLE file = file_;
    // Cleared before the close, so that the destructor does not close the handle again when
    // CloseHandle fails.
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) Fail(GetLastError());
    // The handle was opened without sharing, so it has to be closed before the move.
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(GetLastError());
    // The temporary name is gone now; an empty one leaves the destructor nothing to delete.
    temporary_.clear();
}

void WriteFileAtomically(const std::wstring& target, const std::string& bytes) {
    TAtomicFile file(target);
    file.Write(bytes);
    file.Commit();
}
