#pragma once
// A log file opened read-only and mapped whole into memory.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// Whether an open takes a file that another process has open for writing.
// Refused, a finished log keeps writers out while it is open; tolerated, a
// log still being written opens with write sharing when the read sharing
// alone is refused; admitted, a log that the viewer's own scan may go on
// writing (a stopped scan continued) opens with write sharing at once.
enum class TWriters { Refused, Tolerated, Admitted };

class TMappedFile {
public:
    // Opens, sizes and maps the file at path; raises Exception / ESysError naming it.
    explicit TMappedFile(const std::wstring& path, TWriters writers = TWriters::Refused);
    virtual ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    HANDLE FileHandle = INVALID_HANDLE_VALUE;
    HANDLE MappingHandle = INVALID_HANDLE_VALUE;  // INVALID_HANDLE_VALUE until the mapping exists
    DWORD SizeLow = 0;
    DWORD SizeHigh = 0;
    const uint8_t* Data = nullptr;  // the whole file's bytes, read-only
    std::wstring Path;              // as opened: any name the file system takes
    std::string FileName;           // Path in the ANSI code page, for the texts still built narrow
    bool BeingWritten = false;      // another process had it open for writing: opened with write sharing

    // The same open file mapped again whole at its size now: a view of what
    // it has grown by. This view stays as it is; its owner releases it once
    // nothing reads it. Raises as the open does, naming the file.
    std::unique_ptr<TMappedFile> MapAgain() const;

private:
    struct TSameFile {};
    TMappedFile(const TMappedFile& file, TSameFile);
    void Open(TWriters writers);
    void MapWhole();
    void Release();
};

// The mapped file whose view holds address, or null: for the in-page
// handler, on any thread. The file stays valid as long as its owner keeps
// it, which for a view being read is until its readers have stopped.
const TMappedFile* MappedFileAt(const void* address);
