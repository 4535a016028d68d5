#pragma once
// The header zelkscan writes at the start of its log: "name: value" lines
// in code page 866, CR LF, padded with spaces to ScanHeaderLength bytes so
// that it is rewritten in place at the end without moving a record. Read
// back for --resume.
#include <cstdint>
#include <ctime>
#include <string>

constexpr uint32_t ScanHeaderLength = 4096;

struct TScanHeader {
    std::string Model;   // UTF-8
    std::string Serial;
    std::string Device;  // the path given to scan
    uint64_t SizeSectors = 0;
    uint64_t SizeBytes = 0;
    uint32_t LogicalSector = 512;
    uint32_t PhysicalSector = 512;
    uint32_t BlockSectors = 256;
    std::string Start;  // local date and time
    std::string End;    // empty while the scan runs
    bool Interrupted = false;
    uint64_t UnreadableBlocks = 0;
    std::string Program;  // "zelkscan 1.08"
};

// A value as the header stores it: line breaks and tabs as spaces (a value
// is one line), at most a few hundred bytes, so that the lines always fit.
std::string HeaderValue(const std::string& text);

// The lines in UTF-8, each value through HeaderValue.
std::string ScanHeaderText(const TScanHeader& header);

// The header part of the log: the length field (ScanHeaderLength), the text
// in code page 866 and spaces up to ScanHeaderLength bytes.
std::string ScanHeaderBlock(const TScanHeader& header);

// A trimmed header text in UTF-8 (as the log readers give it) back into its
// fields. False when a line the scan always writes is missing or a number is
// not one: the log is not zelkscan's.
bool ParseScanHeader(const std::string& text, TScanHeader& header);

// Whether a log's header is of this disk and block size: model, serial and
// size in bytes as the header would store them, and the block and sector.
// Empty when it is, else the Russian reason naming what differs.
std::string HeaderMismatch(const TScanHeader& log, const TScanHeader& now);

// "25.12.2026 20:41:07" in the local time zone.
std::string LocalDateTimeText(std::time_t when);
