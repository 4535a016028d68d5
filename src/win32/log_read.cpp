/*
 * Reads at explicit offsets in a loop until the whole range is in the buffer, and tells a shrunk
 * file from a failing medium by comparing the size now with the size at opening. ReadLogBytesCode
 * and ShrinkCode return codes, 0 meaning success; the other functions hand a nonzero code to
 * RaiseReadFailed, which throws.
 */
#include "log_read.h"

#include "code_page_text.h"
#include "sys_error.h"

DWORD ShrinkCode(HANDLE file, uint64_t openedSize) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) return GetLastError();
    // Growth is no error: a log opened at 1000 bytes gives 0 when it now has 1200, and
    // ERROR_HANDLE_EOF when it has 900.
    return uint64_t(size.QuadPart) >= openedSize ? 0 : ERROR_HANDLE_EOF;
}

namespace {

[[noreturn]] void RaiseReadFailed(const std::wstring& name, DWORD code) {
    throw ESysError(ReadFailedFormat, name, code);
}

}  // namespace

DWORD ReadLogBytesCode(HANDLE file, uint64_t openedSize, uint64_t offset, void* buffer, DWORD bytes) {
    auto* into = static_cast<uint8_t*>(buffer);
    while (bytes > 0) {
        OVERLAPPED at = {};  // on a synchronous handle: only the offset of this read
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file, into, bytes, &got, &at)) {
            const DWORD code = GetLastError();
            // An end of file may come as this error or as a successful read of 0 bytes; both go on
            // to the size check below.
            if (code != ERROR_HANDLE_EOF) return code;
            got = 0;
        }
        // Nothing read: the end of a shrunk file, else a medium that answers
        // with neither data nor an error.
        if (got == 0) {
            const DWORD shrunk = ShrinkCode(file, openedSize);
            return shrunk ? shrunk : ERROR_READ_FAULT;
        }
        // After 1000 of 4096 bytes, the next turn asks for the other 3096, 1000 further on in both
        // file and buffer.
        into += got;
        offset += got;
        bytes -= got;
    }
    return 0;
}

void ReadLogBytes(HANDLE file, const std::wstring& name, uint64_t openedSize, uint64_t offset, void* buffer,
                  DWORD bytes) {
    if (const DWORD code = ReadLogBytesCode(file, openedSize, offset, buffer, bytes)) RaiseReadFailed(name, code);
}

void ReadLogBytes(HANDLE file, const std::string& name, uint64_t openedSize, uint64_t offset, void* buffer,
                  DWORD bytes) {
    if (const DWORD code = ReadLogBytesCode(file, openedSize, offset, buffer, bytes))
        RaiseReadFailed(WideFrom(name, CP_ACP), code);
}

void RaiseIfShorter(HANDLE file, const std::wstring& name, uint64_t openedSize) {
    if (const DWORD code = ShrinkCode(file, openedSize)) RaiseReadFailed(name, code);
}
