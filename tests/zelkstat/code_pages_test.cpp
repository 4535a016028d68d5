// The code-page tables against known letters.
#include "code_pages.h"

#include <gtest/gtest.h>

#include "sample_log.h"

namespace {

TEST(CodePagesTest, OemHeaderTextBecomesUtf8) {
    EXPECT_EQ(Utf8FromCp866(StandardHeaderTextCp866()), StandardHeaderTextUtf8());
    EXPECT_EQ(Utf8FromCp866("\xF0\xF1\xFC\xB0\xDB"), "Ёё№░█");
}

TEST(CodePagesTest, AnsiTextBecomesUtf8) { EXPECT_EQ(Utf8FromCp1251("\xC0\xDF\xE0\xFF\xA8\xB8\xB9 ok"), "АЯаяЁё№ ok"); }

TEST(CodePagesTest, WideTextBecomesUtf8) {
    EXPECT_EQ(Utf8FromWide(L"\u2264"
                           L"3 больше"),
              "≤3 больше");
    EXPECT_EQ(Utf8FromWide(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
