#pragma once
// The recent logs: newest first, each once, at most eight.
#include <string>
#include <vector>

constexpr size_t MaxRecentLogs = 8;

using TRecentLogs = std::vector<std::string>;

// Puts path first, dropping an earlier entry of it (paths compared without
// regard to ASCII case, as Windows names files) and any beyond the eighth.
void PushRecentLog(TRecentLogs& logs, const std::string& path);

// Drops path's entry, if there is one.
void RemoveRecentLog(TRecentLogs& logs, const std::string& path);

// The menu text of entry n (0..7): "&1 path", with '&' in the path doubled.
std::string RecentItemText(size_t n, const std::string& path);
