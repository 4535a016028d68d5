#pragma once
// Texts of the difference view of two scans.
#include <cstdint>
#include <string>

// "<new file name> - <program title>" with the earlier log named after it:
// "new.bin (сравнение с old.bin) - <program title>".
std::string DifferenceCaption(const std::string& newPath, const std::string& oldPath);

// The caption while the difference is counted, with its progress in whole per cent.
std::string DifferenceProgressCaption(const std::string& newPath, int percent);

// The same in UTF-16, as the window shows them: the names keep every character.
std::wstring DifferenceCaption(const std::wstring& newPath, const std::wstring& oldPath);
std::wstring DifferenceProgressCaption(const std::wstring& newPath, int percent);

// Both times of a block, the earlier first: "12,34 → 456,78", or "— → 456,78"
// for a block the earlier scan does not have, each time as BlockTimeText gives
// it. UTF-16: the arrow has no ANSI form.
std::wstring BothTimesText(bool inOld, int64_t oldTime, int64_t newTime, const std::string& decimalSeparator);
