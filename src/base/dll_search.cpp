#include "dll_search.h"

#include <windows.h>

void RestrictDllSearchToSystem() {
    // SetDefaultDllDirectories exists from Windows 8 on, and on 7 with KB2533623.
    using TSetDefault = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<TSetDefault>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Without it: at least the current folder goes out of the search.
    SetDllDirectoryW(L"");
}
