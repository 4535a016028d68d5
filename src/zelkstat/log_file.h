#pragma once
// The tool's way to a log: the file mapped read-only while the object lives.
#include <memory>
#include <string>

#include "zelk_log.h"

// From this call on, a log closed keeps its mapping until the process ends:
// for the tool, which exits after its command. The exit takes a mapping down
// at once, while an unmapping after a pass on many processors first has each
// of them drop the pages (seen natively: 40 of the 85 ms of a whole summary
// of 1 GiB).
void LeaveLogMappingsToTheExit();

// A log file mapped read-only while the object lives (mmap natively, the
// viewer's TMappedFile on Windows). Raises Exception with the viewer's
// message in UTF-8 for every file the viewer refuses, and for anything but
// a regular file. A fault of the mapping (a failing medium, a file that
// shrank) ends the process with the read-failure message (log_views.h).
class TLogFile {
public:
    explicit TLogFile(const std::string& path);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;
    const TLog& Log() const { return log_; }

    // After a pass and before its results go out: a file shorter now than
    // when it was opened has had its last page read as zeros, so it raises
    // Exception with the read-failure message and the end-of-file reason.
    void CheckWhole() const;
    // Whether path names this very file (another path, a link to it).
    bool IsAt(const std::string& path) const;

private:
    struct TMapping;
    std::unique_ptr<TMapping> mapping_;
    TLog log_;
};
