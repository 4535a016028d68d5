#pragma once
// The settings dialog: scale, category bounds and colours.
#include <windows.h>

#include <optional>

#include "settings_store.h"

// Runs the dialog modally over owner, showing current. With OK, the new
// settings (current with the dialog's scale, colours and bounds), saved
// already; the caller takes them and redraws. Empty when cancelled.
std::optional<TViewerSettings> ShowSetupDialog(HWND owner, const TViewerSettings& current);
