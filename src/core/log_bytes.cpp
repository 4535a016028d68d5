/*
 * Converts a log's header and records to and from little-endian bytes. Values are taken apart and
 * joined by shifts, so the result does not depend on the machine's byte order.
 */
#include "log_bytes.h"

#include <algorithm>

namespace {

void PutLe64(uint8_t* out, int64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(uint64_t(value) >> (8 * i));
}

int64_t Le64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return int64_t(value);
}

}  // namespace

void FillHeaderBytes(const std::string& text, uint64_t length, uint64_t begin, uint64_t end, uint8_t* out) {
    // Positions count from the start of the header part, so the text's first character belongs at
    // position 4, while out is indexed from begin.
    for (uint64_t pos = std::max<uint64_t>(begin, LogLengthFieldSize); pos < std::min(end, length); ++pos) {
        const uint64_t i = pos - LogLengthFieldSize;
        out[pos - begin] = i < text.size() ? uint8_t(text[size_t(i)]) : uint8_t(' ');
    }
    // The lowest byte comes first: a length of 0x0102 puts 02 at position 0 and 01 at position 1.
    for (uint64_t pos = begin; pos < std::min<uint64_t>(end, LogLengthFieldSize); ++pos)
        out[pos - begin] = uint8_t(length >> (8 * pos));
}

std::string HeaderBlock(const std::string& text, uint32_t length) {
    // Even for a shorter length the block has room for the length field.
    std::string block(std::max(length, LogLengthFieldSize), ' ');
    FillHeaderBytes(text, length, 0, block.size(), reinterpret_cast<uint8_t*>(&block[0]));
    return block;
}

void PutRecordBytes(const TScanRecord& record, uint8_t* out) {
    PutLe64(out, record.Lba);
    PutLe64(out + 8, record.Time);
}

TScanRecord RecordFromBytes(const uint8_t* bytes) {
    TScanRecord record;
    record.Lba = Le64(bytes);
    record.Time = Le64(bytes + 8);
    return record;
}
