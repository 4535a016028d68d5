/*
 * Checks that an existing log fits the coming scan and finds where to go on. The header is read
 * and compared first; only then are all whole records read in chunks, to count the unreadable
 * blocks and find the sector after the last record. The log is only read here, which lets each
 * refusal say that it was left unchanged.
 */
#include "log_resume.h"

#include <algorithm>
#include <vector>

#include "code_pages.h"
#include "errors.h"
#include "log_bytes.h"

namespace {

// Bounds the memory used: a long log is read this many records at a time.
constexpr uint32_t ChunkRecords = 65536;

std::string Trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    // Both searches find something here, as a text of blanks alone has already returned.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

[[noreturn]] void Refuse(const std::string& logPath, const std::string& why) {
    throw Exception("Лог \"" + logPath + "\" не продолжить: " + why + "; лог не изменён");
}

TScanHeader ReadHeader(TLogOutput& log, const std::string& logPath) {
    // Checked before the read, and it also keeps the subtraction in FindResumePoint from going
    // below zero.
    if (log.Size() < ScanHeaderLength) Refuse(logPath, "это не лог zelkscan (короче его заголовка)");
    std::string block(ScanHeaderLength, '\0');
    log.ReadAt(0, &block[0], ScanHeaderLength);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
    // The length field is little-endian: bytes 00 10 00 00 give 0x10 << 8 = 4096, which is
    // ScanHeaderLength.
    const uint32_t length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
    TScanHeader header;
    if (length != ScanHeaderLength ||
        !ParseScanHeader(Trimmed(Utf8FromCp866(block.substr(LogLengthFieldSize))), header))
        Refuse(logPath, "это не лог zelkscan (в нём нет его заголовка)");
    return header;
}

}  // namespace

TResumePoint FindResumePoint(TLogOutput& log, const std::string& logPath, const TScanHeader& now) {
    TResumePoint point;
    point.Header = ReadHeader(log, logPath);
    const std::string mismatch = HeaderMismatch(point.Header, now);
    if (!mismatch.empty()) Refuse(logPath, mismatch);
    // Division rounds down, so a partial last record is neither counted nor included in
    // RecordsEnd.
    const uint64_t records = (log.Size() - ScanHeaderLength) / LogRecordSize;
    point.RecordsEnd = ScanHeaderLength + records * LogRecordSize;
    std::vector<uint8_t> chunk;
    for (uint64_t first = 0; first < records; first += ChunkRecords) {
        const uint32_t count = uint32_t(std::min<uint64_t>(ChunkRecords, records - first));
        chunk.resize(size_t(count) * LogRecordSize);
        log.ReadAt(ScanHeaderLength + first * LogRecordSize, chunk.data(), uint32_t(chunk.size()));
        for (uint32_t i = 0; i < count; ++i) {
            const TScanRecord record = RecordFromBytes(chunk.data() + size_t(i) * LogRecordSize);
            point.Unreadable += record.Time == UnreadableBlockTime;
            // Each record overwrites this, so the last one decides: Lba 1024 with blocks of 256
            // sectors gives 1280. The block size is the log's too, as HeaderMismatch has compared
            // them. A short last block can put the result past the end of the range.
            point.NextLba = uint64_t(record.Lba) + now.BlockSectors;
        }
    }
    return point;
}
