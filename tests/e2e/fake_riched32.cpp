// A stand-in for the system's rich edit DLL, put beside a copy of the
// program: loaded, it leaves riched32.loaded beside itself, which the
// program, loading system DLLs from the system folder only, must never make.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    std::string mark(path, length);
    mark = mark.substr(0, mark.rfind('.')) + ".loaded";
    const HANDLE file = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
