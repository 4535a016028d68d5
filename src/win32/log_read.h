#pragma once
// Reading a log's bytes through ReadFile, which gives a failing medium as an
// error code where a touch of the mapped view would fault.
#include <windows.h>

#include <cstdint>
#include <string>

// Reads bytes bytes at offset of file, a log that had openedSize bytes when
// it was opened: 0 when all were read, else the error code. A short read is
// read on from where it stopped, since Wine gives what came before an EIO as
// a successful short read, so that a failure gives its own code; only a read
// that gets no byte while the file has become shorter than openedSize is the
// end of the file (ERROR_HANDLE_EOF). Raises nothing: an exception handler
// may ask it.
DWORD ReadLogBytesCode(HANDLE file, uint64_t openedSize, uint64_t offset, void* buffer, DWORD bytes);

// The same, raising ESysError (ReadFailedFormat) naming name on a failure.
// A narrow name is in the ANSI code page.
void ReadLogBytes(HANDLE file, const std::wstring& name, uint64_t openedSize, uint64_t offset, void* buffer,
                  DWORD bytes);
void ReadLogBytes(HANDLE file, const std::string& name, uint64_t openedSize, uint64_t offset, void* buffer,
                  DWORD bytes);

// 0 while file has at least openedSize bytes, else ERROR_HANDLE_EOF, or the
// reason its size cannot be told.
DWORD ShrinkCode(HANDLE file, uint64_t openedSize);

// Raises ESysError (ReadFailedFormat, ERROR_HANDLE_EOF) naming name when
// file is now shorter than openedSize, or with the system's reason when its
// size cannot be told.
void RaiseIfShorter(HANDLE file, const std::wstring& name, uint64_t openedSize);
