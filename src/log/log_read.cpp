#include "log_read.h"

#include "sys_error.h"

namespace {

// A read that got nothing: the end of a shrunk file, else a medium that
// answers with no data and no error.
[[noreturn]] void RaiseNothingRead(HANDLE file, const std::string& name, uint64_t openedSize) {
    RaiseIfShorter(file, name, openedSize);
    SetLastError(ERROR_READ_FAULT);
    RaiseError(ReadFailedFormat, name, true);
}

}  // namespace

void ReadLogBytes(HANDLE file, const std::string& name, uint64_t openedSize, uint64_t offset, void* buffer,
                  DWORD bytes) {
    auto* into = static_cast<uint8_t*>(buffer);
    while (bytes > 0) {
        OVERLAPPED at = {};  // on a synchronous handle: only the offset of this read
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file, into, bytes, &got, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF) RaiseError(ReadFailedFormat, name, true);
            got = 0;
        }
        if (got == 0) RaiseNothingRead(file, name, openedSize);
        into += got;
        offset += got;
        bytes -= got;
    }
}

void RaiseIfShorter(HANDLE file, const std::string& name, uint64_t openedSize) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) RaiseError(ReadFailedFormat, name, true);
    if (uint64_t(size.QuadPart) >= openedSize) return;
    SetLastError(ERROR_HANDLE_EOF);
    RaiseError(ReadFailedFormat, name, true);
}
