#pragma once
// The settings dialog: scale, category bounds and colours.
#include <windows.h>

#include <optional>

#include "settings_store.h"

// What the colour chooser keeps from one opening of the dialog to the next,
// for the whole run (its owner's: the main window's); never stored.
struct TColorChooserMemory {
    COLORREF LastColor = 0;  // the chooser opens on it: black until one is chosen
    COLORREF CustomColors[16] = {};
};

// Runs the dialog modally over owner, showing current, its colour chooser
// starting from chooser and leaving its choices there. With OK, the new
// settings (current with the dialog's scale, colours and bounds), saved
// already; the caller takes them and redraws. Empty when cancelled.
std::optional<TViewerSettings> ShowSetupDialog(HWND owner, const TViewerSettings& current,
                                               TColorChooserMemory& chooser);
