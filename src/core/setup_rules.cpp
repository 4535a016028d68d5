#include "setup_rules.h"

#include <cinttypes>
#include <cstdio>

std::string BoundEditText(int64_t boundMicroseconds) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, boundMicroseconds / 1000);  // C++ division truncates
    return text;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole text as a signed decimal int64; accumulated on the negative side,
// so that INT64_MIN reads as well.
bool ParseInt64(const std::string& text, int64_t& value) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return false;
    int64_t sum = 0;  // the builtins leave the wrapped result on overflow: sum is then dropped
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) return false;
        if (__builtin_mul_overflow(sum, 10, &sum) || __builtin_sub_overflow(sum, text[at] - '0', &sum)) return false;
    }
    if (!negative && sum == INT64_MIN) return false;
    value = negative ? sum : -sum;
    return true;
}

}  // namespace

bool ParseBoundMilliseconds(const std::string& text, int64_t& microseconds) {
    int64_t milliseconds, product;
    if (!ParseInt64(text, milliseconds) || __builtin_mul_overflow(milliseconds, int64_t(1000), &product)) return false;
    microseconds = product;
    return true;
}

int FirstWrongBound(const TBoundTexts& texts, TEditableBounds& bounds) {
    for (int i = 0; i < EditableBounds; ++i) {
        // Rising step by step means above every earlier bound.
        if (!ParseBoundMilliseconds(texts[i], bounds[i]) || (i > 0 && bounds[i] <= bounds[i - 1])) return i;
    }
    return -1;
}

int FirstRepeatedColor(const TCategoryColors& colors) {
    for (int i = 1; i < CategoryCount; ++i)
        for (int j = 0; j < i; ++j)
            if (colors[i] == colors[j]) return i;
    return -1;
}
