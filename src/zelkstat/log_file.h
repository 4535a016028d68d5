#pragma once
// The tool's way to a log: the file mapped read-only while the object lives.
#include <memory>
#include <string>

#include "zelk_log.h"

// A log file mapped read-only while the object lives (mmap natively, the
// viewer's TMappedFile on Windows). Raises Exception with the viewer's
// message in UTF-8 for every file the viewer refuses.
class TLogFile {
public:
    explicit TLogFile(const std::string& path);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;
    const TLog& Log() const { return log_; }

private:
    struct TMapping;
    std::unique_ptr<TMapping> mapping_;
    TLog log_;
};
