#include "main_window_text.h"

#include <cstdio>

#include "program_info.h"

std::string FileNamePart(const std::string& path) {
    const size_t separator = path.find_last_of("\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string MainWindowCaption(const std::string& logPath) { return FileNamePart(logPath) + " - " + ProgramTitle; }

std::string CountingCaption(const std::string& logPath, int64_t done, int64_t total) {
    const int64_t percent = total > 0 ? done * 100 / total : 0;
    return FileNamePart(logPath) + " (подсчёт: " + std::to_string(percent) + "%) - " + ProgramTitle;
}

std::wstring SearchItemText(int n, const std::wstring& label) {
    const std::wstring digit = std::to_wstring(n);
    return L"&" + digit + L": " + label + L" ms\tF" + digit;
}

std::string MillisecondsText(int64_t timeMicroseconds, const std::string& decimalSeparator) {
    char text[40];
    // The C runtime's locale is "C": its point is always ".", replaced by the user's separator.
    std::snprintf(text, sizeof text, "%0.2f", double(timeMicroseconds) / 1000.0);
    std::string result = text;
    const size_t point = result.find('.');
    if (point != std::string::npos) result.replace(point, 1, decimalSeparator);
    return result;
}
