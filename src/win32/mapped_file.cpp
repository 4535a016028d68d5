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

}  // namespace

const TMappedFile* MappedFileAt(const void* address) {
    const auto* byte = static_cast<const uint8_t*>(address);
    const TMappedFile* found = nullptr;
    AcquireSRWLockShared(&Views().Lock);
    for (const TMappedFile* file : Views().Files)
        if (byte >= file->Data && byte < file->Data + file->SizeLow) found = file;
    ReleaseSRWLockShared(&Views().Lock);
    return found;
}

TMappedFile::TMappedFile(const std::wstring& path) : Path(path), FileName(NarrowFrom(path, CP_ACP)) {
    try {
        Open();
    } catch (...) {
        // The destructor does not run for a failed constructor: release here, once.
        Release();
        throw;
    }
}

TMappedFile::~TMappedFile() { Release(); }

void TMappedFile::Open() {
    FileHandle = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (FileHandle == INVALID_HANDLE_VALUE) RaiseError(OpenFailedFormat, Path, true);

    SizeLow = GetFileSize(FileHandle, &SizeHigh);
    if (SizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) RaiseError(SizeFailedFormat, Path, true);
    if (SizeHigh != 0) RaiseError(TooLargeFormat, Path, false);
    if (SizeLow < 4) RaiseError(TooSmallFormat, Path, false);

    HANDLE mapping = CreateFileMappingW(FileHandle, nullptr, PAGE_READONLY, 0, SizeLow, nullptr);
    if (mapping == nullptr) RaiseError(MappingFailedFormat, Path, true);
    MappingHandle = mapping;

    Data = static_cast<const uint8_t*>(MapViewOfFile(MappingHandle, FILE_MAP_READ, 0, 0, SizeLow));
    if (Data == nullptr) RaiseError(ViewFailedFormat, Path, true);
    AcquireSRWLockExclusive(&Views().Lock);
    Views().Files.push_back(this);
    ReleaseSRWLockExclusive(&Views().Lock);
}

void TMappedFile::Release() {
    if (Data) {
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
