/*
 * Puts together the captions and the time text for comparing two logs. The narrow and wide
 * overloads of each caption share one template, which takes its literals from the parts struct
 * picked by the string's character type. The ordinary window caption is the base of both captions,
 * so its title part is not spelled out again here.
 */
#include "difference_text.h"

#include "main_window_text.h"

namespace {

// The fixed parts in each width, character for character the same.
template <class TChar>
struct TDifferenceParts;
template <>
struct TDifferenceParts<char> {
    static constexpr const char* Against = " (сравнение с ";
    static constexpr const char* Close = ")";
    static constexpr const char* Comparing = "Сравнение: ";
    static constexpr const char* PercentDash = "% - ";
};
template <>
struct TDifferenceParts<wchar_t> {
    static constexpr const wchar_t* Against = L" (сравнение с ";
    static constexpr const wchar_t* Close = L")";
    static constexpr const wchar_t* Comparing = L"Сравнение: ";
    static constexpr const wchar_t* PercentDash = L"% - ";
};

template <class TString>
TString DifferenceCaptionOf(const TString& newPath, const TString& oldPath) {
    using TParts = TDifferenceParts<typename TString::value_type>;
    // The ordinary caption must begin with the file name, because substr below drops exactly that
    // many characters: for new.bin the first 7 go, and the " - " with the title stays to follow
    // the closing bracket.
    const TString caption = MainWindowCaption(newPath);
    const TString name = FileNamePart(newPath);
    return name + TParts::Against + FileNamePart(oldPath) + TParts::Close + caption.substr(name.size());
}

template <class TString>
TString DifferenceProgressCaptionOf(const TString& newPath, int percent) {
    using TParts = TDifferenceParts<typename TString::value_type>;
    // Digits are ASCII, so copying them one by one is exact for either character type.
    const std::string digits = std::to_string(percent);
    return TParts::Comparing + TString(digits.begin(), digits.end()) + TParts::PercentDash + MainWindowCaption(newPath);
}

}  // namespace

std::string DifferenceCaption(const std::string& newPath, const std::string& oldPath) {
    return DifferenceCaptionOf(newPath, oldPath);
}
std::wstring DifferenceCaption(const std::wstring& newPath, const std::wstring& oldPath) {
    return DifferenceCaptionOf(newPath, oldPath);
}

std::string DifferenceProgressCaption(const std::string& newPath, int percent) {
    return DifferenceProgressCaptionOf(newPath, percent);
}
std::wstring DifferenceProgressCaption(const std::wstring& newPath, int percent) {
    return DifferenceProgressCaptionOf(newPath, percent);
}

std::wstring BothTimesText(bool inOld, int64_t oldTime, int64_t newTime, const std::string& decimalSeparator) {
    // The separator is ASCII, so a byte-wise widening is exact for it.
    const std::wstring separator(decimalSeparator.begin(), decimalSeparator.end());
    // oldTime is ignored when inOld is false; a dash stands in its place.
    const std::wstring before = inOld ? BlockTimeText(oldTime, separator) : L"\u2014";
    return before + L" \u2192 " + BlockTimeText(newTime, separator);
}
