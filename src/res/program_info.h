#pragma once
// The program's name and version, as the caption, the error box and the about box show them.
#include "program_version.h"

constexpr const char* ProgramTitle = PROGRAM_TITLE;
constexpr const wchar_t* ProgramTitleWide = L"" PROGRAM_TITLE;
constexpr const char* ProgramVersion = PROGRAM_VERSION_SHORT;
constexpr const char* ProgramCopyright = PROGRAM_COPYRIGHT;
