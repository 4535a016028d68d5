#pragma once
// The open-file dialog that chooses a log, at start-up, for another log and
// for the earlier scan of a comparison.
#include <windows.h>

#include <string>

constexpr int FileNameBufferSize = 1041;

// The dialog's record, owned by owner, that takes the chosen path in buffer
// (FileNameBufferSize characters); the dialog starts at what buffer holds.
OPENFILENAMEW OpenLogDialogRecord(HWND owner, wchar_t* buffer);

// Asks for a log, starting at the previous choice (empty: the current folder).
// The chosen path, or empty when the dialog was cancelled.
std::wstring ChooseLogFile(HWND owner, const std::wstring& previous);
