#pragma once
// The program's name and version, as the caption, the error box and the about box show them.
constexpr const char* ProgramTitle = "Просмотр логов ZELK";
constexpr const char* ProgramVersion = "v1.08";
