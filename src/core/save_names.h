#pragma once
// The names offered for the files saved from a log, and the text of a block copied.
#include <cstdint>
#include <string>

// The log's path with its extension replaced: ("C:\d\disk.bin", "-slow.txt")
// gives "C:\d\disk-slow.txt"; a name without an extension gets the ending appended.
std::string SavedFilePath(const std::string& logPath, const std::string& ending);

// The log's file name: the part of its path after the last "\", "/" or
// drive's ":" (the report names it so, whichever system's path it was given).
std::string LogFileName(const std::string& path);

// "LBA 123456, 12,34 мс" with the given decimal separator; "LBA 123456,
// ошибка чтения" for a block the scan could not read.
std::wstring BlockClipboardText(int64_t lba, int64_t timeMicroseconds, const std::wstring& decimalSeparator);
