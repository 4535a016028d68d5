#pragma once
// A log as the tool reads it: the viewer's checks and header trim over a
// read-only image of the file, with texts in UTF-8.
#include <cstdint>
#include <string>

#include "scan_record.h"

struct TLog {
    std::string Path;                      // as given, UTF-8
    std::string Header;                    // trimmed header text, UTF-8 (from code page 866)
    const TScanRecord* Records = nullptr;  // into the read-only image
    int32_t Count = 0;                     // at least 1
};

// One of the loader's messages (ANSI formats) for path, in UTF-8.
std::string LoaderMessage(const char* format, const std::string& path);

// Checks a whole file image (size >= 4) as the viewer does; raises the
// viewer's corrupt-log Exception (UTF-8) naming path.
TLog ReadLogImage(const uint8_t* data, uint32_t size, const std::string& path);
