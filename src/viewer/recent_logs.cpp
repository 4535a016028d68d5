#include "recent_logs.h"

#include "code_page_text.h"
#include "recent_list.h"
#include "reg.h"
#include "resource_ids.h"
#include "settings_store.h"

namespace {

TRecentLogs RecentLogs;  // the paths in UTF-8, so that any name is kept
HMENU FileMenu;  // the main window's; never destroyed here

std::string RecentKeyPath() { return std::string(ConfigKeyPath) + "\\Recent"; }

void ReadRecentLogs() {
    RecentLogs.clear();
    TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, RecentKeyPath().c_str()));
    if (!key.get()) return;
    // Kept in their order; gaps and repeats of a hand-edited key are dropped.
    for (size_t n = MaxRecentLogs; n >= 1; --n) {
        std::string path;
        if (QueryString(key.get(), std::to_string(n).c_str(), path) && !path.empty()) PushRecentLog(RecentLogs, path);
    }
}

int PositionOf(UINT command) {
    for (int i = 0, count = GetMenuItemCount(FileMenu); i < count; ++i)
        if (GetMenuItemID(FileMenu, i) == command) return i;
    return -1;
}

bool IsSeparator(int position) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    return position >= 0 && GetMenuItemInfoW(FileMenu, UINT(position), TRUE, &item) && (item.fType & MFT_SEPARATOR);
}

// The entries, then a separator of their own, just above "Выход"'s separator.
void ShowRecentLogs() {
    if (!FileMenu) return;
    bool hadEntries = false;
    for (UINT command = CMD_RECENT_FIRST; command <= CMD_RECENT_LAST; ++command)
        hadEntries |= DeleteMenu(FileMenu, command, MF_BYCOMMAND) != FALSE;
    const int exit = PositionOf(CMD_EXIT);
    if (hadEntries && IsSeparator(exit - 1) && IsSeparator(exit - 2))
        DeleteMenu(FileMenu, UINT(exit - 1), MF_BYPOSITION);
    if (RecentLogs.empty()) return;
    UINT position = UINT(PositionOf(CMD_EXIT));
    for (size_t n = 0; n < RecentLogs.size(); ++n)
        InsertMenuW(FileMenu, position++, MF_BYPOSITION | MF_STRING, CMD_RECENT_FIRST + n,
                    WideFrom(RecentItemText(n, RecentLogs[n]), CP_UTF8).c_str());
    InsertMenuW(FileMenu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

}  // namespace

void LoadRecentLogs(HMENU fileMenu) {
    FileMenu = fileMenu;
    ReadRecentLogs();
    ShowRecentLogs();
}

void SaveRecentLogs() {
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, RecentKeyPath().c_str()));
    if (!key.get()) return;  // the list is lost, the other settings are not
    for (size_t n = 1; n <= MaxRecentLogs; ++n) {
        const std::string name = std::to_string(n);
        if (n <= RecentLogs.size())
            WriteString(key.get(), name.c_str(), RecentLogs[n - 1]);
        else
            RegDeleteValueA(key.get(), name.c_str());
    }
}

void NoteRecentLog(const std::wstring& path) {
    // The log named at start may be relative to the folder of that moment.
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    const std::wstring noted = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : path;
    PushRecentLog(RecentLogs, NarrowFrom(noted, CP_UTF8));
    ShowRecentLogs();
}

void ForgetRecentLog(const std::wstring& path) {
    RemoveRecentLog(RecentLogs, NarrowFrom(path, CP_UTF8));
    ShowRecentLogs();
}

std::wstring RecentLogPath(int command) {
    const size_t n = size_t(command - CMD_RECENT_FIRST);
    return command >= CMD_RECENT_FIRST && n < RecentLogs.size() ? WideFrom(RecentLogs[n], CP_UTF8) : std::wstring();
}
