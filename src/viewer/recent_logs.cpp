/*
 * Keeps the list of recently opened logs in memory and mirrors it to the registry and the File
 * menu. Load must come first, since it stores the menu handle that later redraws use and fills the
 * list from the registry. Note and Forget change the list and redraw the menu at once, but the
 * registry changes only in Save.
 */
#include "recent_logs.h"

#include "code_page_text.h"
#include "recent_list.h"
#include "reg.h"
#include "resource_ids.h"
#include "settings_store.h"

namespace {

std::string RecentKeyPath() { return std::string(ConfigKeyPath) + "\\Recent"; }

}  // namespace

void TRecentLogMenu::Read() {
    logs_.clear();
    TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, RecentKeyPath().c_str()));
    if (!key.get()) return;
    // Kept in their order; gaps and repeats of a hand-edited key are dropped.
    for (size_t n = MaxRecentLogs; n >= 1; --n) {
        std::string path;
        if (QueryString(key.get(), std::to_string(n).c_str(), path) && !path.empty()) PushRecentLog(logs_, path);
    }
}

namespace {

int PositionOf(HMENU menu, UINT command) {
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i)
        if (GetMenuItemID(menu, i) == command) return i;
    return -1;
}

bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    return position >= 0 && GetMenuItemInfoW(menu, UINT(position), TRUE, &item) && (item.fType & MFT_SEPARATOR);
}

}  // namespace

// The entries, then a separator of their own, just above "Выход"'s separator.
void TRecentLogMenu::Show() const {
    HMENU menu = fileMenu_;
    if (!menu) return;
    bool hadEntries = false;
    for (UINT command = CMD_RECENT_FIRST; command <= CMD_RECENT_LAST; ++command)
        hadEntries |= DeleteMenu(menu, command, MF_BYCOMMAND) != FALSE;
    const int exit = PositionOf(menu, CMD_EXIT);
    // With the entries gone, the separator added after them touches the one above them, so one of
    // the two goes.
    if (hadEntries && IsSeparator(menu, exit - 1) && IsSeparator(menu, exit - 2))
        DeleteMenu(menu, UINT(exit - 1), MF_BYPOSITION);
    if (logs_.empty()) return;
    // Looked up again because the deletions have moved it. With the exit item at 3, two logs go to
    // 3 and 4, the separator to 5, and the exit item ends at 6.
    UINT position = UINT(PositionOf(menu, CMD_EXIT));
    for (size_t n = 0; n < logs_.size(); ++n)
        InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, CMD_RECENT_FIRST + n,
                    WideFrom(RecentItemText(n, logs_[n]), CP_UTF8).c_str());
    InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void TRecentLogMenu::Load(HMENU fileMenu) {
    fileMenu_ = fileMenu;
    Read();
    Show();
}

void TRecentLogMenu::Save() const {
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, RecentKeyPath().c_str()));
    if (!key.get()) return;  // the list is lost, the other settings are not
    for (size_t n = 1; n <= MaxRecentLogs; ++n) {
        const std::string name = std::to_string(n);
        // Values past the list's end are deleted, or a shortened list would regain old entries at
        // the next Read: with three logs, "4" and up go.
        if (n <= logs_.size())
            WriteString(key.get(), name.c_str(), logs_[n - 1]);
        else
            RegDeleteValueA(key.get(), name.c_str());
    }
}

void TRecentLogMenu::Note(const std::wstring& path) {
    // The log named at start may be relative to the folder of that moment.
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    // Zero means failure and a length beyond the buffer means it was too small; either way the
    // path is kept as given.
    const std::wstring noted = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : path;
    PushRecentLog(logs_, NarrowFrom(noted, CP_UTF8));
    Show();
}

void TRecentLogMenu::Forget(const std::wstring& path) {
    RemoveRecentLog(logs_, NarrowFrom(path, CP_UTF8));
    Show();
}

std::wstring TRecentLogMenu::PathOf(int command) const {
    const size_t n = size_t(command - CMD_RECENT_FIRST);
    return command >= CMD_RECENT_FIRST && n < logs_.size() ? WideFrom(logs_[n], CP_UTF8) : std::wstring();
}
