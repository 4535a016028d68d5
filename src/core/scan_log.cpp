/*
 * Checks a log image and finds its header text and records by offset; LocateLogParts fills the
 * layout that ScanLogOf then turns into a view.
 */
#include "scan_log.h"

namespace {

constexpr uint32_t LengthFieldSize = 4;

bool IsHeaderBlank(uint8_t byte) { return byte == 9 || byte == 10 || byte == 13 || byte == 32; }

uint32_t ReadUInt32LE(const uint8_t* p) {
    // Built byte by byte, so neither alignment nor the machine's byte order matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t LogHeaderLength(const uint8_t* data) { return ReadUInt32LE(data); }

bool LocateLogParts(const uint8_t* data, uint32_t size, TLogLayout& layout) {
    const uint32_t headerLength = LogHeaderLength(data);
    // Refusing a length equal to size leaves at least one byte, and with the multiple checked
    // below, at least one record.
    if (headerLength == 0 || headerLength >= size) return false;
    const uint32_t recordBytes = size - headerLength;
    if (recordBytes % sizeof(TScanRecord) != 0) return false;

    // A header length of 1..3 leaves no text: the records begin inside the length field.
    uint32_t begin = LengthFieldSize, end = headerLength;
    while (begin < end && IsHeaderBlank(data[begin])) ++begin;
    while (end > begin && IsHeaderBlank(data[end - 1])) --end;

    layout.HeaderBegin = begin;
    // For a length of 2, begin stays 4 and end 2; this makes the text empty at 4.
    layout.HeaderEnd = end > begin ? end : begin;
    layout.RecordsOffset = headerLength;
    layout.RecordCount = int32_t(recordBytes / sizeof(TScanRecord));
    return true;
}

TScanLog ScanLogOf(const uint8_t* data, const TLogLayout& layout, std::string fileName, std::string headerText) {
    TScanLog log;
    log.FileName = std::move(fileName);
    log.HeaderText = std::move(headerText);
    // Points into data without copying, so data must outlive the log.
    log.Records = reinterpret_cast<const TScanRecord*>(data + layout.RecordsOffset);
    log.RecordCount = layout.RecordCount;
    return log;
}
