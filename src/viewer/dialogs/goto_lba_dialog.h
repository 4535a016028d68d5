#pragma once
// Go to LBA: asks for a number and names the block that holds it.
#include <windows.h>

#include <cstdint>
#include <string>

#include "scan_record.h"

// Shows the modal dialog until it holds an LBA of a block of the records
// (each block covering blockSectors) or is cancelled. The record's index,
// or -1 when cancelled. Text that is no number, or a number past the last
// block, gets a message and the focus back in the edit with its text selected.
// The edit starts with lastInput, the caller's memory of the text of the last
// block found, which a find replaces.
int32_t AskBlockByLba(HWND owner, const TScanRecord* records, int32_t count, int64_t blockSectors,
                      std::string& lastInput);
