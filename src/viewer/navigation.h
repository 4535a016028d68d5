#pragma once
// The zoom, block-search and Go to LBA commands of the main window, acting on the block map view.
#include <windows.h>

#include <cstdint>
#include <string>

#include "open_log.h"
#include "presentation.h"
#include "settings_store.h"

// One pixel more (+1) or less (-1) per block of settings (the view's) within
// 4..32, and "Окно:" shows the first block on screen then. At a limit
// nothing is redrawn; the new size is saved with the configuration, not here.
void ZoomBy(HWND view, const TOpenLog& log, TViewerSettings& settings, int32_t delta);

// "Окно:" shows the LBA of the first block on the view's screen (of log, the view's).
void ShowFirstBlockOnScreen(HWND view, const TOpenLog& log);

// Moves the map to the next block of the presentation's row n (1..6) of
// log (the view's) from the row below the top row, wrapping once, shows its
// LBA in "Окно:" and selects it; without a match nothing happens.
void FindNextBlock(HWND view, const TOpenLog& log, const TPresentation& presentation, int n);

// A search's find: the map moves to block found's row, "Окно:" shows its
// LBA and it becomes the selected block; -1 (no match) leaves everything as it is.
void ShowFoundBlock(HWND view, const TOpenLog& log, int32_t found);

// "Окно:" of view's window shows record index's LBA; index is a record of log.
void ShowTopLba(HWND view, const TOpenLog& log, int32_t index);

// The strip's frame over the records that the map view shows now.
void ShowMapFrame(HWND view, HWND strip);

// After a scroll of the map to the row of record index: "Окно:" and the strip's frame.
void ShowScrolledMap(HWND view, HWND strip, const TOpenLog& log, int32_t index);

// Asks for an LBA of log, the dialog starting with lastInput (see
// AskBlockByLba); the map then shows the block that holds it in its visible
// rows, and that block becomes the selected one, as after a click on it.
void GoToLbaCommand(HWND view, const TOpenLog& log, std::string& lastInput);
