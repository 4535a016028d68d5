#pragma once
// The options of the slow-block list: threshold, format and the sizes of a bad-block list.
#include <windows.h>

#include "categories.h"
#include "log_exports.h"

// Shows the modal dialog, its threshold starting at the fourth of bounds and
// its format and sizes as in lastChoice, the caller's memory of the last OK.
// True on OK, with options and lastChoice both the choice.
bool AskSlowListOptions(HWND owner, const TCategoryBounds& bounds, TSlowListOptions& lastChoice,
                        TSlowListOptions& options);
