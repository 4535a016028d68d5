#pragma once
// The user settings and their store in the per-user registry key.
#include <windows.h>

#include <cstdint>

#include "block_size.h"
#include "categories.h"

struct TViewerSettings {
    int32_t BlockSize = DefaultBlockSize;  // pitch of the block map in pixels, 4..32
    bool FirstRun = true;                  // show the terms document at this start
    TCategoryScheme Scheme;                // the bounds and colours

    // The side of a painted square.
    int32_t CellSize() const { return CellSizeFor(BlockSize); }
};

// HKEY_CURRENT_USER\ConfigKeyPath holds every setting.
extern const char* const ConfigKeyPath;

// Reads the settings, taking the built-in values for whatever is missing or
// unreadable, and clears the first-run flag in the registry at once.
TViewerSettings LoadConfiguration();

// Reads Color1..6 and Range1..5 of an open key into scheme, taking the
// defaults for whatever is missing or unreadable.
void ReadCategorySettings(HKEY key, TCategoryScheme& scheme);

// Writes BlockSize, Color1..6 and Range1..5; never FirstRun.
void SaveConfiguration(const TViewerSettings& settings);
