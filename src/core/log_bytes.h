#pragma once
// The bytes of a log as a writer makes them: the 4-byte length field, the
// header text padded with spaces to that length (every reader trims them),
// then the 16-byte records, all little-endian. The sample-log writer and
// zelkscan both make their files through this, so the format lives here once.
#include <cstdint>
#include <string>

#include "scan_record.h"

constexpr uint32_t LogLengthFieldSize = 4;
constexpr uint32_t LogRecordSize = sizeof(TScanRecord);

// Bytes [begin, end) of the header part of a log whose length field holds
// length and whose text is text (cut at length - 4): the length field's bytes
// below 4, then the text, then spaces up to length. out holds end - begin bytes.
void FillHeaderBytes(const std::string& text, uint64_t length, uint64_t begin, uint64_t end, uint8_t* out);

// The whole header part, length bytes (length >= 4).
std::string HeaderBlock(const std::string& text, uint32_t length);

// One record as the file stores it: 16 bytes at out.
void PutRecordBytes(const TScanRecord& record, uint8_t* out);
// The record stored at bytes.
TScanRecord RecordFromBytes(const uint8_t* bytes);
