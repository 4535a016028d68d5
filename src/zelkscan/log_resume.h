#pragma once
// Where a scan resumes in an existing log: after its last whole record, if
// the log is zelkscan's and of the same disk and block size.
#include <cstdint>
#include <optional>
#include <string>

#include "log_output.h"
#include "scan_header.h"

struct TResumePoint {
    TScanHeader Header;              // as the log has it
    uint64_t RecordsEnd = 0;         // the offset after the last whole record
    std::optional<uint64_t> NextLba; // after the last record; none without records
    uint64_t Unreadable = 0;         // the records with UnreadableBlockTime
};

// Reads the log (nothing is written). Raises Exception naming logPath when
// it is no zelkscan log or one of another disk or block size.
TResumePoint FindResumePoint(TLogOutput& log, const std::string& logPath, const TScanHeader& now);
