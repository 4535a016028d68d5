/*
 * Packs scan records into a byte buffer and writes them to the log in one piece at a running
 * offset.
 */
#include "record_sink.h"

#include "log_bytes.h"

TRecordSink::TRecordSink(TLogOutput& log, uint64_t offset) : log_(log), offset_(offset) {}

void TRecordSink::Add(const TScanRecord& record) {
    const size_t at = bytes_.size();
    bytes_.resize(at + LogRecordSize);
    PutRecordBytes(record, bytes_.data() + at);
}

void TRecordSink::Write() {
    if (bytes_.empty()) return;
    log_.WriteAt(offset_, bytes_.data(), uint32_t(bytes_.size()));
    // Reached only when WriteAt did not raise; a failed write keeps the records and the offset.
    offset_ += bytes_.size();
    bytes_.clear();
}
