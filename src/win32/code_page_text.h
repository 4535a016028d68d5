#pragma once
// Text between the system's 8-bit code pages (CP_ACP, CP_UTF8, ...) and UTF-16.
#include <windows.h>

#include <string>

std::wstring WideFrom(const std::string& text, UINT codePage);
std::string NarrowFrom(const std::wstring& wide, UINT codePage);
