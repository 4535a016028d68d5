#pragma once
// Numbers as the tool writes them: "." as the decimal point everywhere, so
// that CSV and JSON read the same in every locale.
#include <cstdint>
#include <cstring>
#include <string>

#include "categories.h"

// Microseconds as milliseconds with two decimals, as the viewer's "%0.2f".
std::string MsText(int64_t microseconds);
// The same appended to text, without a call of printf for the usual times
// (the long lists of ranges write millions of them).
void AppendMsText(std::string& text, int64_t microseconds);
// The same written at at, which has room for MsTextRoom characters; the end of what was written.
constexpr size_t MsTextRoom = 32;
char* WriteMsText(char* at, int64_t microseconds);

// The two digits of value (below 100), a leading zero written: from a table,
// for the long lists' cells.
inline constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
inline void WriteTwoDigits(char* at, unsigned value) { std::memcpy(at, DigitPairs + 2 * value, 2); }
std::string MsText(long double microseconds);
// The same, as a JSON number.
double MsNumber(int64_t microseconds);
double MsNumber(long double microseconds);

// The share as the panel writes it (ShareText), and as a JSON number.
double ShareNumber(int32_t count, int32_t total);

// A time in milliseconds with at most three decimals ("50", "0.5", "-1") as
// microseconds; false for anything else or a value out of range.
bool ParseMilliseconds(const std::string& text, int64_t& microseconds);

// "B1,B2,B3,B4,B5" by the settings dialog's rule (FirstWrongBound: whole
// milliseconds, strictly rising), into the first five bounds in
// microseconds; the sixth is INT64_MAX. False with a Russian reason otherwise.
bool ParseBoundsOption(const std::string& text, TCategoryBounds& bounds, std::string& reason);

// The label of a category in UTF-8 ("≤3" … "больше").
std::string CategoryLabelUtf8(int category, const TCategoryBounds& bounds);
