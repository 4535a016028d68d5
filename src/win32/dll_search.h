#pragma once
// Where the program's DLLs come from: only the system folder, so that a DLL
// of a system name placed beside the exe (a download folder, a USB stick) is
// never loaded in place of the system's.
#include <windows.h>

// Restricts the process's DLL search to the system folder. First thing in
// WinMain, before any DLL is loaded by name.
void RestrictDllSearchToSystem();

// Loads the system DLL name ("riched32.dll") from the system folder by its
// full path; null on failure, as LoadLibrary.
HMODULE LoadSystemLibrary(const wchar_t* name);
