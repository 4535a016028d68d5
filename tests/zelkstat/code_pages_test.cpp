// The code-page tables against known letters.
#include "code_pages.h"

#include <gtest/gtest.h>

#include "sample_log.h"

namespace {

TEST(CodePagesTest, OemHeaderTextBecomesUtf8) {
    EXPECT_EQ(Utf8FromCp866(StandardHeaderTextCp866()), StandardHeaderTextUtf8());
    EXPECT_EQ(Utf8FromCp866("\xF0\xF1\xFC\xB0\xDB"), "Ёё№░█");
}

// The way back, for the header a scan writes: every byte of the code page
// round-trips, and what it lacks (or what is no UTF-8) is one '?' each.
TEST(CodePagesTest, Utf8BecomesOemText) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += char(byte);
    EXPECT_EQ(Cp866FromUtf8(Utf8FromCp866(all)), all);
    const struct {
        const char* Utf8;
        const char* Cp866;
    } cases[] = {
        {"Диск: ok", "\x84\xA8\xE1\xAA: ok"},
        {"Ёё№░", "\xF0\xF1\xFC\xB0"},
        {"™€", "??"},                   // not in the code page
        {"a\xD0" "b", "a?b"},         // a lead byte without its continuation
        {"\xC0\xAF", "??"},           // an overlong "/"
        {"\xF0\x9F\x98\x80" "x", "?x"},  // outside the BMP
        {"\xE2\x82", "??"},           // cut at the end
    };
    for (const auto& c : cases) EXPECT_EQ(Cp866FromUtf8(c.Utf8), c.Cp866) << c.Utf8;
}

TEST(CodePagesTest, AnsiTextBecomesUtf8) { EXPECT_EQ(Utf8FromCp1251("\xC0\xDF\xE0\xFF\xA8\xB8\xB9 ok"), "АЯаяЁё№ ok"); }

TEST(CodePagesTest, WideTextBecomesUtf8) {
    EXPECT_EQ(Utf8FromWide(L"\u2264"
                           L"3 больше"),
              "≤3 больше");
    EXPECT_EQ(Utf8FromWide(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
