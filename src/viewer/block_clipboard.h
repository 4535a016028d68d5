#pragma once
// Copy: the block as text on the clipboard, or the header's selected text.
#include <windows.h>

#include <cstdint>

#include "scan_log.h"

// With the focus in headerEdit, copies its selection as the edit itself
// does; else puts "LBA …, … мс" of record index (a record of log) on the
// clipboard as Unicode text. Nothing for index -1.
void CopyBlockCommand(HWND owner, HWND headerEdit, const TScanLog& log, int32_t index);
