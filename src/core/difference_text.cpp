#include "difference_text.h"

#include "main_window_text.h"

std::string DifferenceCaption(const std::string& newPath, const std::string& oldPath) {
    const std::string caption = MainWindowCaption(newPath);
    const std::string name = FileNamePart(newPath);
    return name + " (сравнение с " + FileNamePart(oldPath) + ")" + caption.substr(name.size());
}

std::string DifferenceProgressCaption(const std::string& newPath, int percent) {
    return "Сравнение: " + std::to_string(percent) + "% - " + MainWindowCaption(newPath);
}

std::wstring BothTimesText(bool inOld, int64_t oldTime, int64_t newTime, const std::string& decimalSeparator) {
    // The numbers are ASCII digits and the separator, so a byte-wise widening is exact for them.
    auto widened = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    const std::wstring before = inOld ? widened(MillisecondsText(oldTime, decimalSeparator)) : L"\u2014";
    return before + L" \u2192 " + widened(MillisecondsText(newTime, decimalSeparator));
}
