#pragma once
// A log as the rest of the program sees it, and the checks that turn the
// bytes of a log file into that view.
#include <cstdint>
#include <string>

#include "scan_record.h"

// The records point into the log's image, which whoever holds the value keeps.
struct TScanLog {
    std::string FileName;                  // full path
    std::string HeaderText;                // trimmed header, ANSI code page
    const TScanRecord* Records = nullptr;  // in place in the image
    int32_t RecordCount = 0;               // at least 1 for every parsed log
};

// Where the parts of a valid log lie, as byte offsets into the file.
struct TLogLayout {
    uint32_t HeaderBegin = 0;  // the trimmed header text is [HeaderBegin, HeaderEnd)
    uint32_t HeaderEnd = 0;
    uint32_t RecordsOffset = 0;
    int32_t RecordCount = 0;
};

// The header's length as the log's first four bytes give it: where the records begin.
uint32_t LogHeaderLength(const uint8_t* data);

// Checks a whole log image of size bytes (size >= 4) and locates its parts.
// False when the header length is 0 or not below size, or the record area
// is not a multiple of 16 bytes.
bool LocateLogParts(const uint8_t* data, uint32_t size, TLogLayout& layout);

// A located log of the image data: header text as given, records in place.
TScanLog ScanLogOf(const uint8_t* data, const TLogLayout& layout, std::string fileName, std::string headerText);
