#pragma once
// Text between the system's 8-bit code pages (CP_ACP, CP_UTF8, ...) and UTF-16.
#include <windows.h>

#include <string>

std::wstring WideFrom(const std::string& text, UINT codePage);
std::string NarrowFrom(const std::wstring& wide, UINT codePage);

// The program's narrow literals are cp1251 whatever the system's ANSI code
// page is (the compiler writes them so).
constexpr UINT ProgramTextCodePage = 1251;
std::wstring WideFromProgramText(const std::string& text);
std::string Utf8FromProgramText(const std::string& text);
