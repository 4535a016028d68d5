#include "save_names.h"

#include "main_window_text.h"
#include "scan_record.h"

std::string SavedFilePath(const std::string& logPath, const std::string& ending) {
    const size_t nameStart = logPath.find_last_of("\\/:") == std::string::npos ? 0 : logPath.find_last_of("\\/:") + 1;
    const size_t dot = logPath.rfind('.');
    // A leading dot (".log") names the file, it is no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return logPath.substr(0, hasExtension ? dot : logPath.size()) + ending;
}

std::wstring BlockClipboardText(int64_t lba, int64_t timeMicroseconds, const std::wstring& decimalSeparator) {
    const std::wstring text = L"LBA " + std::to_wstring(lba) + L", " + BlockTimeText(timeMicroseconds, decimalSeparator);
    return timeMicroseconds == UnreadableBlockTime ? text : text + L" мс";
}
