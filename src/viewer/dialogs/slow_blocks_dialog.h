#pragma once
// The options of the slow-block list: threshold, format and the sizes of a bad-block list.
#include <windows.h>

#include "log_exports.h"

// Shows the modal dialog, its threshold starting at the fourth bound and its
// format and sizes as last chosen. True with options filled on OK.
bool AskSlowListOptions(HWND owner, TSlowListOptions& options);
