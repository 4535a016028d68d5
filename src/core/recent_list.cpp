/*
 * Keeps a most-recently-used list of paths without duplicates and builds its menu texts; pushing
 * removes the old entry before inserting at the front.
 */
#include "recent_list.h"

#include <algorithm>

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SamePath(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

void RemoveRecentLog(TRecentLogs& logs, const std::string& path) {
    logs.erase(std::remove_if(logs.begin(), logs.end(), [&](const std::string& log) { return SamePath(log, path); }),
               logs.end());
}

void PushRecentLog(TRecentLogs& logs, const std::string& path) {
    // Without this a path opened again would be listed twice.
    RemoveRecentLog(logs, path);
    logs.insert(logs.begin(), path);
    if (logs.size() > MaxRecentLogs) logs.resize(MaxRecentLogs);
}

std::string RecentItemText(size_t n, const std::string& path) {
    std::string text = "&" + std::to_string(n + 1) + " ";
    for (char c : path) {
        // A single '&' in a Windows menu marks the access key, so "R&D" must become "R&&D".
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}
