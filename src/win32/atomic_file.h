#pragma once
// A file written whole or not at all: the bytes go to a temporary file in
// the target's folder, which replaces the target only once it is complete
// and flushed. Until then the target is untouched; a failure or an
// abandoned file removes the temporary one. A replaced file keeps its
// attributes; a symbolic link is written through, its final target
// replaced. A device or a pipe (NUL, a console) is written in place, as it
// cannot be replaced; a folder is refused.
#include <windows.h>

#include <string>

#include "errors.h"

// A file that could not be written: "Не удалось записать файл "path":" and
// the system's text, for a message box; Reason is the system's text alone.
// (The wide Message hides Exception's narrow one of the same text.)
struct TSaveError : Exception {
    TSaveError(const std::wstring& message, const std::wstring& reason);
    std::wstring Message;
    std::wstring Reason;
};

class TAtomicFile {
public:
    // Creates the temporary file beside target; raises TSaveError.
    explicit TAtomicFile(const std::wstring& target);
    ~TAtomicFile();  // removes the temporary file unless committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Appends bytes (from any one thread at a time); raises TSaveError.
    void Write(const std::string& bytes);
    // Flushes, closes and puts the file in the target's place; raises TSaveError.
    void Commit();

private:
    [[noreturn]] void Fail(DWORD code) const;
    [[noreturn]] void FailWith(const std::wstring& reason) const;
    void CreateTemporary(const std::wstring& beside, DWORD attributes);
    std::wstring target_;         // as the caller named it, for the messages
    std::wstring replaced_;       // the file put in place: target_, or a link's final target
    std::wstring temporary_;      // empty when there is none to remove
    bool inPlace_ = false;        // a device or a pipe, written directly
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Removes the temporary files of every TAtomicFile still open, for a process
// that must end at once, in the middle of a save (a fault in the log's view):
// no half-written file is left beside its target.
void RemoveUnfinishedFiles();

// The whole file at once; raises TSaveError.
void WriteFileAtomically(const std::wstring& target, const std::string& bytes);
