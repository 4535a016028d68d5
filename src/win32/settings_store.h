#pragma once
// The user settings and their store in the per-user registry key.
#include <windows.h>

#include <cstdint>

#include "categories.h"

extern int32_t BlockSize;  // pitch of the block map in pixels, 4..32
extern int32_t CellSize;   // side of a painted square: BlockSize - 1
extern bool FirstRun;      // show the terms document at this start
extern TCategoryScheme CategoryScheme;  // the viewer's bounds and colours

// HKEY_CURRENT_USER\ConfigKeyPath holds every setting.
extern const char* const ConfigKeyPath;

// Reads the settings, keeping the built-in values for whatever is missing or
// unreadable, and clears the first-run flag in the registry at once.
void LoadConfiguration();

// Reads Color1..6 and Range1..5 of an open key into scheme, taking the
// defaults for whatever is missing or unreadable.
void ReadCategorySettings(HKEY key, TCategoryScheme& scheme);

// Writes BlockSize, Color1..6 and Range1..5; never FirstRun.
void SaveConfiguration();
