/*
 * Opens a log, maps it whole and keeps the live views in a process-wide list, so that a faulting
 * address can be traced back to its file. Both constructors end in MapWhole, which lists the view
 * as its last step, and undo a partial construction through Release, which the destructor uses
 * too. Threads share the list: changes take its lock exclusively, lookups take it shared.
 */
#include "mapped_file.h"

#include <algorithm>
#include <vector>

#include "code_page_text.h"
#include "process_state.h"
#include "sys_error.h"

namespace {

// Every view mapped now, for the in-page handler, which may run on any thread.
decltype(TProcessState::Views)& Views() { return ProcessState.Views; }

void ForgetView(const TMappedFile* file) {
    auto& views = Views();
    AcquireSRWLockExclusive(&views.Lock);
    views.Files.erase(std::remove(views.Files.begin(), views.Files.end(), file), views.Files.end());
    ReleaseSRWLockExclusive(&views.Lock);
}

HANDLE OpenForReading(const std::wstring& path, DWORD sharing) {
    return CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

const TMappedFile* MappedFileAt(const void* address) {
    const auto* byte = static_cast<const uint8_t*>(address);
    const TMappedFile* found = nullptr;
    AcquireSRWLockShared(&Views().Lock);
    // The end is exclusive: a view of 4096 bytes at 0x10000 holds 0x10FFF but not 0x11000.
    for (const TMappedFile* file : Views().Files)
        if (byte >= file->Data && byte < file->Data + file->SizeLow) found = file;
    ReleaseSRWLockShared(&Views().Lock);
    return found;
}

TMappedFile::TMappedFile(const std::wstring& path, TWriters writers) : Path(path), FileName(NarrowFrom(path, CP_ACP)) {
    try {
        Open(writers);
        MapWhole();
    } catch (...) {
        // The destructor does not run for a failed constructor: release here, once.
        Release();
        throw;
    }
}

TMappedFile::TMappedFile(const TMappedFile& file, TSameFile)
    : Path(file.Path), FileName(file.FileName), BeingWritten(file.BeingWritten) {
    try {
        // A handle of the same open file: a file put in its place since is not this log.
        const HANDLE process = GetCurrentProcess();
        if (!DuplicateHandle(process, file.FileHandle, process, &FileHandle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            // Puts back the value that Release tests for, so that it closes no handle that was
            // never obtained.
            FileHandle = INVALID_HANDLE_VALUE;
            RaiseError(OpenFailedFormat, Path, true);
        }
        MapWhole();
    } catch (...) {
        Release();
        throw;
    }
}

std::unique_ptr<TMappedFile> TMappedFile::MapAgain() const {
    return std::unique_ptr<TMappedFile>(new TMappedFile(*this, TSameFile{}));
}

TMappedFile::~TMappedFile() { Release(); }

void TMappedFile::Open(TWriters writers) {
    FileHandle = OpenForReading(Path, writers == TWriters::Admitted ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ);
    // Only a sharing violation is tried again; a missing file or denied access fails at once.
    if (FileHandle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION &&
        writers == TWriters::Tolerated) {
        FileHandle = OpenForReading(Path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        // Set by this second open only: Admitted shares writing from the first open and leaves the
        // flag false.
        BeingWritten = FileHandle != INVALID_HANDLE_VALUE;
    }
    if (FileHandle == INVALID_HANDLE_VALUE) RaiseError(OpenFailedFormat, Path, true);
}

void TMappedFile::MapWhole() {
    SizeLow = GetFileSize(FileHandle, &SizeHigh);
    // INVALID_FILE_SIZE is also a possible low half of a real size, so the last error decides
    // whether the call failed.
    if (SizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) RaiseError(SizeFailedFormat, Path, true);
    if (SizeHigh != 0) RaiseError(TooLargeFormat, Path, false);
    if (SizeLow < 4) RaiseError(TooSmallFormat, Path, false);

    // A failure gives null here, while Release tests for INVALID_HANDLE_VALUE, so the member takes
    // the handle only after the check.
    HANDLE mapping = CreateFileMappingW(FileHandle, nullptr, PAGE_READONLY, 0, SizeLow, nullptr);
    if (mapping == nullptr) RaiseError(MappingFailedFormat, Path, true);
    MappingHandle = mapping;

    Data = static_cast<const uint8_t*>(MapViewOfFile(MappingHandle, FILE_MAP_READ, 0, 0, SizeLow));
    if (Data == nullptr) RaiseError(ViewFailedFormat, Path, true);
    // Listed only once Data and SizeLow are set, since MappedFileAt reads both from other threads.
    AcquireSRWLockExclusive(&Views().Lock);
    Views().Files.push_back(this);
    ReleaseSRWLockExclusive(&Views().Lock);
}

void TMappedFile::Release() {
    if (Data) {
        // Off the list before the unmapping, so that no lookup finds a view whose addresses are
        // already gone.
        ForgetView(this);
        UnmapViewOfFile(Data);
    }
    if (MappingHandle != INVALID_HANDLE_VALUE) CloseHandle(MappingHandle);
    if (FileHandle != INVALID_HANDLE_VALUE) CloseHandle(FileHandle);
    Data = nullptr;
    MappingHandle = FileHandle = INVALID_HANDLE_VALUE;
    Path.clear();
    FileName.clear();
}
