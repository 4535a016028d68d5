#include "atomic_file.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "code_page_text.h"
#include "process_state.h"
#include "sys_error.h"

TSaveError::TSaveError(const std::wstring& message, const std::wstring& reason)
    : Exception(NarrowFrom(message, CP_ACP), NarrowFrom(message, CP_UTF8)), Message(message), Reason(reason) {}

namespace {

// The name of the file opened, its symbolic links followed, or empty when
// the system tells none. (Wine reports no reparse point for a Linux link,
// but follows it here too.)
std::wstring FinalNameOf(HANDLE opened) {
    wchar_t name[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(opened, name, DWORD(std::size(name)), FILE_NAME_NORMALIZED);
    return length > 0 && length < std::size(name) ? std::wstring(name, length) : std::wstring();
}

// The attributes a replacing file takes over from the replaced one.
DWORD KeptAttributes(DWORD attributes) {
    const DWORD kept = attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// The temporary files of this process not yet committed or removed, for
// RemoveUnfinishedFiles.
decltype(TProcessState::Unfinished)& Unfinished() { return ProcessState.Unfinished; }

void NoteUnfinished(const std::wstring& temporary) {
    std::lock_guard<std::mutex> guard(Unfinished().Lock);
    Unfinished().Paths.push_back(temporary);
}

void ForgetUnfinished(const std::wstring& temporary) {
    std::lock_guard<std::mutex> guard(Unfinished().Lock);
    Unfinished().Paths.erase(std::remove(Unfinished().Paths.begin(), Unfinished().Paths.end(), temporary),
                           Unfinished().Paths.end());
}

}  // namespace

void RemoveUnfinishedFiles() {
    // The thread that holds the lock may be the one that can never go on.
    std::unique_lock<std::mutex> guard(Unfinished().Lock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    for (const std::wstring& temporary : Unfinished().Paths) DeleteFileW(temporary.c_str());
    Unfinished().Paths.clear();
}

TAtomicFile::TAtomicFile(const std::wstring& target) : target_(target), replaced_(target) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    // Looked at without access and with every sharing: what is there now.
    const HANDLE existing = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info = {};
        const bool known = GetFileInformationByHandle(existing, &info);
        const DWORD type = GetFileType(existing);
        const std::wstring final = type == FILE_TYPE_DISK ? FinalNameOf(existing) : std::wstring();
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK) {
            inPlace_ = true;
            file_ = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
            if (file_ == INVALID_HANDLE_VALUE) Fail(GetLastError());
            return;
        }
        if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) FailWith(L"Это папка, а не файл.");
        if (known) attributes = KeptAttributes(info.dwFileAttributes);
        if (!final.empty()) replaced_ = final;
    }
    CreateTemporary(replaced_, attributes);
}

void TAtomicFile::CreateTemporary(const std::wstring& beside, DWORD attributes) {
    // A name of this process's own, so that two saves never share one.
    for (unsigned attempt = 0; file_ == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = beside + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
        // Shared for deletion only: RemoveUnfinishedFiles may remove it while it is open.
        file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes,
                            nullptr);
        const DWORD code = GetLastError();
        if (file_ == INVALID_HANDLE_VALUE && (code != ERROR_FILE_EXISTS || attempt == 100)) {
            temporary_.clear();
            Fail(code);
        }
    }
    NoteUnfinished(temporary_);
}

TAtomicFile::~TAtomicFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (temporary_.empty()) return;
    DeleteFileW(temporary_.c_str());
    ForgetUnfinished(temporary_);
}

void TAtomicFile::Fail(DWORD code) const { FailWith(SysErrorWide(code)); }

void TAtomicFile::FailWith(const std::wstring& reason) const {
    throw TSaveError{L"Не удалось записать файл \"" + target_ + L"\":\n" + reason, reason};
}

void TAtomicFile::Write(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const DWORD piece = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data() + done, piece, &written, nullptr) || written == 0) Fail(GetLastError());
        done += written;
    }
}

void TAtomicFile::Commit() {
    // A console or a pipe has nothing to flush, and says so with an error.
    if (!inPlace_ && !FlushFileBuffers(file_)) Fail(GetLastError());
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) Fail(GetLastError());
    if (inPlace_) return;
    if (!MoveFileExW(temporary_.c_str(), replaced_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(GetLastError());
    ForgetUnfinished(temporary_);
    temporary_.clear();
}

void WriteFileAtomically(const std::wstring& target, const std::string& bytes) {
    TAtomicFile file(target);
    file.Write(bytes);
    file.Commit();
}
