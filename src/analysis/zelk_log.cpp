/*
 * Turns a file image into a log whose texts are converted copies while its records stay pointers
 * into the image, which must therefore outlive the log.
 */
#include "zelk_log.h"

#include "code_pages.h"
#include "errors.h"
#include "scan_log.h"

std::string LoaderMessage(const char* format, const std::string& path) {
    return FormatMessageText(Utf8FromCp1251(format).c_str(), path);
}

TLog ReadLogImage(const uint8_t* data, uint32_t size, const std::string& path) {
    TLogLayout layout;
    if (!LocateLogParts(data, size, layout)) throw Exception(LoaderMessage(CorruptLogFormat, path));
    TLog log;
    log.Path = path;
    // HeaderEnd is exclusive: a header from 16 to 20 has four bytes.
    log.Header = Utf8FromCp866(
        std::string(reinterpret_cast<const char*>(data) + layout.HeaderBegin, layout.HeaderEnd - layout.HeaderBegin));
    log.Records = reinterpret_cast<const TScanRecord*>(data + layout.RecordsOffset);
    log.Count = layout.RecordCount;
    return log;
}
