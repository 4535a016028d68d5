/*
 * Derives names from a log's path by plain text search, without touching the disk, and formats a
 * block's clipboard text.
 */
#include "save_names.h"

#include "main_window_text.h"
#include "scan_record.h"

namespace {

size_t NameStart(const std::string& path) {
    const size_t separator = path.find_last_of("\\/:");
    // With no separator the whole path is the name; "C:disk.bin" starts at 2.
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

std::string LogFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string SavedFilePath(const std::string& logPath, const std::string& ending) {
    const size_t nameStart = NameStart(logPath);
    // May find a dot in a folder, as in "C:\d.x\disk"; the comparison with nameStart then rejects
    // it.
    const size_t dot = logPath.rfind('.');
    // A leading dot (".log") names the file, it is no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return logPath.substr(0, hasExtension ? dot : logPath.size()) + ending;
}

std::wstring BlockClipboardText(int64_t lba, int64_t timeMicroseconds, const std::wstring& decimalSeparator) {
    const std::wstring text = L"LBA " + std::to_wstring(lba) + L", " + BlockTimeText(timeMicroseconds, decimalSeparator);
    // The unreadable text is no number, so it gets no unit.
    return timeMicroseconds == UnreadableBlockTime ? text : text + L" мс";
}
