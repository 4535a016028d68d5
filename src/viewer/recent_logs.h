#pragma once
// The recent logs of the File menu (commands CMD_RECENT_FIRST..LAST), kept
// under the subkey Recent of the program's key as REG_SZ "1".."8".
#include <windows.h>

#include <string>

// Reads the list and shows it in fileMenu, between "Открыть" and "Выход".
void LoadRecentLogs(HMENU fileMenu);
// Stores the list; at exit, with the other settings.
void SaveRecentLogs();

// Puts path (made a full path) first in the list and the menu.
void NoteRecentLog(const std::wstring& path);
// Drops path from the list and the menu.
void ForgetRecentLog(const std::wstring& path);

// The path of a recent-log command; "" for one not in the menu.
std::wstring RecentLogPath(int command);
