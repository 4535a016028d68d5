#pragma once
// The recent logs of the File menu (commands CMD_RECENT_FIRST..LAST), kept
// under the subkey Recent of the program's key as REG_SZ "1".."8". The main
// window owns the list.
#include <windows.h>

#include <string>

#include "recent_list.h"

class TRecentLogMenu {
public:
    // Reads the list and shows it in fileMenu, between "Открыть" and "Выход".
    void Load(HMENU fileMenu);
    // Stores the list; at exit, with the other settings.
    void Save() const;

    // Puts path (made a full path) first in the list and the menu.
    void Note(const std::wstring& path);
    // Drops path from the list and the menu.
    void Forget(const std::wstring& path);

    // The path of a recent-log command; "" for one not in the menu.
    std::wstring PathOf(int command) const;

private:
    void Read();
    void Show() const;

    TRecentLogs logs_;  // the paths in UTF-8, so that any name is kept
    HMENU fileMenu_ = nullptr;  // the main window's; never destroyed here
};
