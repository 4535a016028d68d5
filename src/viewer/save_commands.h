#pragma once
// The File menu's saves: the report, the picture and the slow-block list of
// the open log, each asked for in the save dialog and written whole or not at all.
#include <windows.h>

void SaveReportCommand(HWND owner);
void SavePictureCommand(HWND owner);
void SaveSlowBlocksCommand(HWND owner);
