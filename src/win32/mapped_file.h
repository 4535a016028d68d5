#pragma once
// A log file opened read-only and mapped whole into memory.
#include <windows.h>

#include <cstdint>
#include <string>

class TMappedFile {
public:
    // Opens, sizes and maps the file at path; raises Exception / ESysError naming it.
    explicit TMappedFile(const std::wstring& path);
    virtual ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    HANDLE FileHandle = INVALID_HANDLE_VALUE;
    HANDLE MappingHandle = INVALID_HANDLE_VALUE;  // INVALID_HANDLE_VALUE until the mapping exists
    DWORD SizeLow = 0;
    DWORD SizeHigh = 0;
    const uint8_t* Data = nullptr;  // the whole file's bytes, read-only
    std::wstring Path;     // as opened: any name the file system takes
    std::string FileName;  // Path in the ANSI code page, for the texts still built narrow

private:
    void Open();
    void Release();
};

// The mapped file whose view holds address, or null: for the in-page
// handler, on any thread. The file stays valid as long as its owner keeps
// it, which for a view being read is until its readers have stopped.
const TMappedFile* MappedFileAt(const void* address);
