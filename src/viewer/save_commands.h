#pragma once
// The File menu's saves: the report, the picture and the slow-block list of
// the open log, each asked for in the save dialog and written whole or not at all.
#include <windows.h>

#include "categories.h"
#include "log_exports.h"
#include "open_log.h"

// Each of log (which has a file) with scheme, the main window's.
void SaveReportCommand(HWND owner, const TOpenLog& log, const TCategoryScheme& scheme);
void SavePictureCommand(HWND owner, const TOpenLog& log, const TCategoryScheme& scheme);
// lastChoice: the caller's memory of the options chosen last (AskSlowListOptions).
void SaveSlowBlocksCommand(HWND owner, const TOpenLog& log, const TCategoryScheme& scheme,
                           TSlowListOptions& lastChoice);
