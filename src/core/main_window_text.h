#pragma once
// Texts of the main window built from the open log.
#include <cstdint>
#include <string>

// The part of a path after its last '\' or ':' (the whole path when it has neither).
std::string FileNamePart(const std::string& path);

// "<file name> - <program title>".
std::string MainWindowCaption(const std::string& logPath);
// The caption while the log is being counted: done records of total as a
// whole percent (rounded down, so 100 only at the end) before the title.
std::string CountingCaption(const std::string& logPath, int64_t done, int64_t total);

// The same in UTF-16, as the window shows them: a path with characters
// outside the ANSI code page keeps them.
std::wstring FileNamePart(const std::wstring& path);
std::wstring MainWindowCaption(const std::wstring& logPath);
std::wstring CountingCaption(const std::wstring& logPath, int64_t done, int64_t total);
// The caption of a log still being written: its whole records so far, in
// groups of three digits, with the word's Russian plural form.
std::wstring GrowingCaption(const std::wstring& logPath, int64_t records);

// The text of search item n (1..5) for a category label: "&n: <label> ms\tFn".
std::wstring SearchItemText(int n, const std::wstring& label);

// A time in microseconds as milliseconds with two decimals ("%0.2f") and the
// given decimal separator in place of ".".
std::string MillisecondsText(int64_t timeMicroseconds, const std::string& decimalSeparator);

// A block's time as the block fields show it: MillisecondsText with the
// given separator, or "ошибка чтения" for a block the scan could not read.
std::wstring BlockTimeText(int64_t timeMicroseconds, const std::wstring& decimalSeparator);
