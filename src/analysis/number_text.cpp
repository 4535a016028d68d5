#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code_pages.h"
#include "setup_rules.h"

namespace {

std::string TwoDecimals(double milliseconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", milliseconds);
    return text;
}

// A whole decimal number in [-limit, limit], no sign other than "-", no blanks.
bool ParseWhole(const std::string& text, int64_t limit, int64_t& value) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return false;
    }
    value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

}  // namespace

namespace {

char* WriteText(char* at, const std::string& text) { return std::copy(text.begin(), text.end(), at); }

// Whether the double nearest to microseconds / 1000 is above it; false when
// it is that value exactly. The double is that of u / 125 scaled by 2^-3
// (exact): with u / 125 shifted to 53 integer bits, the remainder of the
// division tells which way the mantissa was rounded. u from 1 to 2^40.

bool NearestDoubleAbove(uint64_t microseconds, bool& exact) {
    constexpr uint64_t Low = uint64_t(125) << 52;  // 125 * 2^52: a 53-bit quotient
    uint64_t scaled = microseconds << (__builtin_clzll(microseconds) - __builtin_clzll(Low));
    if (scaled < Low) scaled <<= 1;
    const uint64_t remainder = scaled % 125;
    exact = remainder == 0;
    return remainder > 62;
}

// The digits of every number below SmallNumberCount, four characters each:
// the digits first, the rest blanks.
constexpr unsigned SmallNumberCount = 1000;
struct TSmallNumbers {
    char Text[SmallNumberCount][4];
    constexpr TSmallNumbers() : Text() {
        for (unsigned n = 0; n < SmallNumberCount; ++n) {
            const unsigned digits = 1 + (n >= 10) + (n >= 100);
            for (unsigned place = 0; place < 4; ++place) Text[n][place] = ' ';
            for (unsigned place = digits, rest = n; place-- > 0; rest /= 10) Text[n][place] = char('0' + rest % 10);
        }
    }
};
constexpr TSmallNumbers SmallNumbers;

}  // namespace

char* WriteMsText(char* at, int64_t microseconds) {
    // printf rounds the double nearest to microseconds / 1000 to hundredths:
    // below 2^40 that is the exact quotient rounded, except where the quotient
    // lies halfway (its last digit a 5) and the double's side of it decides;
    // a double exactly halfway goes to the even hundredth. Larger times go to printf.
    const bool negative = microseconds < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(microseconds) : uint64_t(microseconds);
    if (magnitude >= (uint64_t(1) << 40)) return WriteText(at, MsText(microseconds));
    const unsigned tenth = unsigned(magnitude % 10);
    uint64_t hundredths = magnitude / 10 + (tenth > 5);  // no branch: the digit is as likely one as another
    if (tenth == 5) {
        bool exact;
        const bool above = NearestDoubleAbove(magnitude, exact);
        hundredths += exact ? hundredths & 1 : uint64_t(above);
    }
    if (negative) *at++ = '-';  // printf's "-0.00" too: the double is below zero
    // The usual times are below a second: their whole milliseconds from a
    // table, without a branch on their count of digits.
    const uint64_t whole = hundredths / 100;
    if (whole < SmallNumberCount) {
        std::memcpy(at, SmallNumbers.Text[whole], sizeof SmallNumbers.Text[whole]);
        at += 1 + (whole >= 10) + (whole >= 100);
    } else {
        at = std::to_chars(at, at + MsTextRoom, whole).ptr;
    }
    at[0] = '.';
    WriteTwoDigits(at + 1, unsigned(hundredths % 100));
    return at + 3;
}

void AppendMsText(std::string& text, int64_t microseconds) {
    char digits[MsTextRoom];
    text.append(digits, size_t(WriteMsText(digits, microseconds) - digits));
}

std::string MsText(int64_t microseconds) { return TwoDecimals(double(microseconds) / 1000.0); }
std::string MsText(long double microseconds) { return TwoDecimals(double(microseconds / 1000.0L)); }
double MsNumber(int64_t microseconds) { return std::strtod(MsText(microseconds).c_str(), nullptr); }
double MsNumber(long double microseconds) { return std::strtod(MsText(microseconds).c_str(), nullptr); }

double ShareNumber(int32_t count, int32_t total) { return std::strtod(ShareText(count, total).c_str(), nullptr); }

bool ParseMilliseconds(const std::string& text, int64_t& microseconds) {
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (point != std::string::npos && (fraction.empty() || fraction.size() > 3)) return false;
    if (fraction.find_first_not_of("0123456789") != std::string::npos) return false;
    const bool negative = !whole.empty() && whole[0] == '-';
    if (whole.empty() || whole == "-") return false;
    int64_t ms = 0;
    if (!ParseWhole(whole, INT64_MAX / 1000 - 1, ms)) return false;
    while (fraction.size() < 3) fraction += '0';
    const int64_t part = std::atoi(fraction.c_str());
    microseconds = ms * 1000 + (negative ? -part : part);
    return true;
}

bool ParseBoundsOption(const std::string& text, TCategoryBounds& bounds, std::string& reason) {
    TBoundTexts texts;
    size_t start = 0;
    for (int i = 0; i < EditableBounds; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == EditableBounds - 1;
        if (last != (comma == std::string::npos)) {
            reason = u8"нужно ровно пять границ через запятую";
            return false;
        }
        texts[i] = text.substr(start, last ? std::string::npos : comma - start);
        start = comma + 1;
    }
    TEditableBounds parsed;
    const int wrong = FirstWrongBound(texts, parsed);
    if (wrong >= 0) {
        int64_t unused;
        reason = ParseBoundMilliseconds(texts[wrong], unused)
                     ? u8"границы должны строго возрастать"
                     : u8"граница «" + texts[wrong] + u8"» не целое число миллисекунд";
        return false;
    }
    for (int i = 0; i < EditableBounds; ++i) bounds[i] = parsed[i];
    bounds[CategoryCount - 1] = INT64_MAX;
    return true;
}

std::string CategoryLabelUtf8(int category, const TCategoryBounds& bounds) {
    return Utf8FromWide(CategoryLabel(category, bounds));
}
