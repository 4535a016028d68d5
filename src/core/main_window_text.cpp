/*
 * Builds the captions, menu items and time texts of the main window. The captions that exist in
 * both widths are written once as templates over the string type, with TCaptionParts supplying the
 * literals for each character type, and the public overloads choose the width. Times are formatted
 * by MillisecondsText, whose narrow result BlockTimeText widens.
 */
#include "main_window_text.h"

#include <cstdio>

#include "program_info.h"
#include "scan_record.h"

namespace {

// The fixed parts of the captions in each width, character for character the same.
template <class TChar>
struct TCaptionParts;
template <>
struct TCaptionParts<char> {
    static constexpr const char* Title = ProgramTitle;
    static constexpr const char* Dash = " - ";
    static constexpr const char* Counting = " (подсчёт: ";
};
template <>
struct TCaptionParts<wchar_t> {
    static constexpr const wchar_t* Title = ProgramTitleWide;
    static constexpr const wchar_t* Dash = L" - ";
    static constexpr const wchar_t* Counting = L" (подсчёт: ";
};

template <class TString>
TString NamePart(const TString& path) {
    // The closing 0 ends the set, which find_last_of reads as a C string, and the plain characters
    // convert to either width. A path that ends in a separator gives an empty name.
    const typename TString::value_type separators[] = {'\\', ':', 0};
    const size_t separator = path.find_last_of(separators);
    return separator == TString::npos ? path : path.substr(separator + 1);
}

template <class TString>
TString CaptionOf(const TString& logPath) {
    using TParts = TCaptionParts<typename TString::value_type>;
    return NamePart(logPath) + TParts::Dash + TParts::Title;
}

template <class TString>
TString CountingCaptionOf(const TString& logPath, int64_t done, int64_t total) {
    using TChar = typename TString::value_type;
    // The digits and signs are ASCII, so copying them one by one also widens them correctly. 199
    // of 200 gives 99, and a total of 0 shows 0 instead of dividing by it.
    const std::string percent = std::to_string(total > 0 ? done * 100 / total : 0) + "%) - ";
    return NamePart(logPath) + TCaptionParts<TChar>::Counting + TString(percent.begin(), percent.end()) +
           TCaptionParts<TChar>::Title;
}

// "1 234 567": groups of three digits apart by a space (value >= 0).
std::wstring GroupedDigits(int64_t value) {
    const std::string digits = std::to_string(value);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: 12345 breaks at i = 2,
        // with three left, into "12 345".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L' ';
        grouped += wchar_t(digits[i]);
    }
    return grouped;
}

// блок, блока, блоков: the form that the count's last two digits ask for.
const wchar_t* BlocksWord(int64_t count) {  // count >= 0
    const int64_t lastTwo = count % 100, last = lastTwo % 10;
    // 11 to 14 must be tested before the last digit, which would mislead: 111 takes "блоков",
    // while 121 takes "блок" and 122 "блока".
    if (lastTwo >= 11 && lastTwo <= 14) return L"блоков";
    if (last == 1) return L"блок";
    if (last >= 2 && last <= 4) return L"блока";
    return L"блоков";
}

}  // namespace

// For 1234 records of a.bin the part before the title reads "a.bin (идёт запись: 1 234 блока) - ".
std::wstring GrowingCaption(const std::wstring& logPath, int64_t records) {
    return NamePart(logPath) + L" (идёт запись: " + GroupedDigits(records) + L" " + BlocksWord(records) + L")" +
           TCaptionParts<wchar_t>::Dash + TCaptionParts<wchar_t>::Title;
}

std::string FileNamePart(const std::string& path) { return NamePart(path); }
std::wstring FileNamePart(const std::wstring& path) { return NamePart(path); }

std::string MainWindowCaption(const std::string& logPath) { return CaptionOf(logPath); }
std::wstring MainWindowCaption(const std::wstring& logPath) { return CaptionOf(logPath); }

std::string CountingCaption(const std::string& logPath, int64_t done, int64_t total) {
    return CountingCaptionOf(logPath, done, total);
}
std::wstring CountingCaption(const std::wstring& logPath, int64_t done, int64_t total) {
    return CountingCaptionOf(logPath, done, total);
}

std::wstring SearchItemText(int n, const std::wstring& label) {
    const std::wstring digit = std::to_wstring(n);
    // In a Windows menu "&" makes the digit the item's access key, and the tab sets the function
    // key's name apart in its own column.
    return L"&" + digit + L": " + label + L" ms\tF" + digit;
}

std::string MillisecondsText(int64_t timeMicroseconds, const std::string& decimalSeparator) {
    // Any int64 fits: in milliseconds it has at most 16 digits before the point, plus a sign, the
    // point and two decimals.
    char text[40];
    // The C runtime's locale is "C": its point is always ".", replaced by the user's separator.
    std::snprintf(text, sizeof text, "%0.2f", double(timeMicroseconds) / 1000.0);
    std::string result = text;
    const size_t point = result.find('.');
    if (point != std::string::npos) result.replace(point, 1, decimalSeparator);
    return result;
}

std::wstring BlockTimeText(int64_t timeMicroseconds, const std::wstring& decimalSeparator) {
    // The marker for an unreadable block must be caught before formatting, or it would be shown as
    // a time.
    if (timeMicroseconds == UnreadableBlockTime) return L"ошибка чтения";
    std::wstring text;
    // Formatted with "." first, so the user's wide separator never has to pass through a narrow
    // string.
    for (char c : MillisecondsText(timeMicroseconds, "."))
        if (c == '.')
            text += decimalSeparator;
        else
            text += wchar_t(c);
    return text;
}
