#pragma once
// The log zelkscan writes: a new file (or an existing one to resume), whole
// records appended, the header rewritten in place. One implementation a
// platform (log_output_posix.cpp, log_output_win.cpp).
#include <cstdint>
#include <memory>
#include <string>

class TLogOutput {
public:
    virtual ~TLogOutput() = default;
    // The file's size now (to resume after its last whole record).
    virtual uint64_t Size() = 0;
    // Reads size bytes at offset (the header and the last record on resume).
    virtual void ReadAt(uint64_t offset, void* data, uint32_t size) = 0;
    // Writes at offset; raises Exception naming the file and the reason.
    virtual void WriteAt(uint64_t offset, const void* data, uint32_t size) = 0;
    // Cuts a partial last record off before a resume.
    virtual void Truncate(uint64_t size) = 0;
    // Pushes what was written to the medium (at the end and on a stop).
    virtual void Flush() = 0;
};

// Create: a new file, refused when one exists (nothing is overwritten). Open:
// an existing log, for --resume. Both share reading with others, so a viewer
// can follow the log while it grows. Raise Exception naming the path.
std::unique_ptr<TLogOutput> CreateLogOutput(const std::string& path);
std::unique_ptr<TLogOutput> OpenLogOutputToResume(const std::string& path);
