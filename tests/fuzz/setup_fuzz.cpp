// What the settings dialog accepts, over any typed text: a bound is read
// only when the whole text is a decimal that fits, times 1000, in 64 bits;
// accepted bounds rise strictly; shown bounds read back as what they show.
//
// Input: five bound texts separated by NUL bytes, the rest as six colours.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setup_rules.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

// The rule by its definition, in a width where nothing overflows: blanks,
// at most one sign, then one or more digits and nothing else.
bool ExpectedBound(const std::string& text, int64_t& microseconds) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    const bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') ++at;
    if (at == text.size()) return false;
    __int128 value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
        if (value > (__int128(1) << 64)) return false;  // far past any int64
    }
    const __int128 milliseconds = negative ? -value : value;
    const __int128 product = milliseconds * 1000;
    if (milliseconds < INT64_MIN || milliseconds > INT64_MAX || product < INT64_MIN || product > INT64_MAX)
        return false;
    microseconds = int64_t(product);
    return true;
}

void CheckBoundText(const std::string& text) {
    int64_t parsed = 0, expected = 0;
    const bool read = ParseBoundMilliseconds(text, parsed);
    Check(read == ExpectedBound(text, expected));
    if (!read) return;
    Check(parsed == expected);
    // What the dialog shows for the stored bound reads back as the same bound.
    int64_t again = 0;
    Check(ParseBoundMilliseconds(BoundEditText(parsed), again) && again == parsed);
}

void CheckBounds(const TBoundTexts& texts) {
    TEditableBounds bounds{};
    const int wrong = FirstWrongBound(texts, bounds);
    Check(wrong >= -1 && wrong < EditableBounds);
    const int checked = wrong == -1 ? EditableBounds : wrong;
    for (int i = 0; i < checked; ++i) {
        int64_t expected = 0;
        Check(ExpectedBound(texts[i], expected) && bounds[i] == expected);
        if (i > 0) Check(bounds[i] > bounds[i - 1]);
    }
    if (wrong == -1) return;
    int64_t value = 0;
    Check(!ExpectedBound(texts[wrong], value) || (wrong > 0 && value <= bounds[wrong - 1]));
}

void CheckColors(const TCategoryColors& colors) {
    int expected = -1;
    for (int i = 1; i < CategoryCount && expected == -1; ++i)
        for (int j = 0; j < i; ++j)
            if (colors[i] == colors[j]) expected = i;
    Check(FirstRepeatedColor(colors) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBoundTexts texts;
    size_t at = 0;
    for (std::string& text : texts) {
        const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        const size_t length = end ? size_t(static_cast<const uint8_t*>(end) - (data + at)) : size - at;
        text.assign(reinterpret_cast<const char*>(data) + at, length);
        at = std::min(size, at + length + 1);
        CheckBoundText(text);
    }
    CheckBounds(texts);

    TCategoryColors colors{};
    for (size_t i = 0; i < colors.size() && at + 1 < size; ++i, at += 2)
        colors[i] = uint32_t(data[at]) << 8 | data[at + 1];  // few distinct values, so repeats happen
    CheckColors(colors);
    return 0;
}
