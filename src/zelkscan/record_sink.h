#pragma once
// The records of a scan on their way into the log: kept in memory and
// appended as whole records, so that the file always ends at a record's end.
#include <cstdint>
#include <vector>

#include "log_output.h"
#include "scan_record.h"

class TRecordSink {
public:
    // Appends at offset, the end of the log's last whole record.
    TRecordSink(TLogOutput& log, uint64_t offset);
    void Add(const TScanRecord& record);
    // Writes what is kept; raises the log's Exception when the write fails.
    void Write();
    size_t Kept() const { return bytes_.size() / sizeof(TScanRecord); }

private:
    TLogOutput& log_;
    uint64_t offset_;
    std::vector<uint8_t> bytes_;
};
