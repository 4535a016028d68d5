/*
 * Pins the exact text of window captions, menu items and block times, in narrow and wide strings.
 * The caption tests build on the file name part of a path, and the tests of time pairs build on
 * the single time with its rounding and its words for an unreadable block, so a change in either
 * shows in several tests.
 */
#include "main_window_text.h"
#include "difference_text.h"

#include <gtest/gtest.h>

#include "program_info.h"
#include "scan_record.h"

namespace {

TEST(FileNamePart, TakesTheTextAfterTheLastBackslashOrColon) {
    // A forward slash does not separate, so a/b/c.bin stays whole, and a path that ends in a
    // backslash has an empty name.
    const struct { const char* path; const char* name; } cases[] = {
        {"D:\\logs\\scan1.bin", "scan1.bin"}, {"scan1.bin", "scan1.bin"}, {"D:scan.bin", "scan.bin"},
        {"\\\\server\\share\\a.bin", "a.bin"}, {"C:\\dir\\", ""}, {"a/b/c.bin", "a/b/c.bin"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

TEST(MainWindowCaption, NamesTheLogThenTheProgram) {
    EXPECT_EQ(MainWindowCaption("D:\\logs\\scan1.bin"), std::string("scan1.bin - ") + ProgramTitle);
}

TEST(MainWindowCaption, WideFormsKeepEveryCharacterOfTheNameAndTheSameTitle) {
    EXPECT_EQ(std::wstring(ProgramTitleWide), L"Просмотр логов ZELK");
    // In variables: a test macro spells its arguments in the narrow code page, which has no Greek.
    const std::wstring path = L"Z:\\tmp\\Проверки Ω\\Δίσκος 日本.bin";
    const std::wstring name = L"Δίσκος 日本.bin";
    const std::wstring afterDrive = L"D:Ω.bin", omega = L"Ω.bin";
    EXPECT_EQ(FileNamePart(path), name);
    EXPECT_EQ(FileNamePart(afterDrive), omega);
    EXPECT_EQ(MainWindowCaption(path), name + L" - Просмотр логов ZELK");
    EXPECT_EQ(CountingCaption(path, 37, 100), name + L" (подсчёт: 37%) - Просмотр логов ZELK");
    // A total of 0 must give 0% rather than divide by zero.
    EXPECT_EQ(CountingCaption(path, 5, 0), name + L" (подсчёт: 0%) - Просмотр логов ZELK");
}

TEST(GrowingCaption, CountsWholeRecordsInGroupsWithTheWordsPluralForm) {
    // The word follows the last two digits, then the last one: 21 takes the form of 1 and 122 that
    // of 2, but 11 to 14 and 111 take the form of 5.
    const struct { int64_t records; const wchar_t* count; } cases[] = {
        {0, L"0 блоков"},         {1, L"1 блок"},          {2, L"2 блока"},        {4, L"4 блока"},
        {5, L"5 блоков"},         {11, L"11 блоков"},      {12, L"12 блоков"},     {14, L"14 блоков"},
        {21, L"21 блок"},         {111, L"111 блоков"},    {122, L"122 блока"},    {999, L"999 блоков"},
        {1000, L"1 000 блоков"},  {1001, L"1 001 блок"},   {12345678, L"12 345 678 блоков"},
        {268435455, L"268 435 455 блоков"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrowingCaption(L"C:\\logs\\disk.bin", c.records),
                  std::wstring(L"disk.bin (идёт запись: ") + c.count + L") - Просмотр логов ZELK")
            << c.records;
}

}  // namespace

namespace {

TEST(SearchItemText, DigitAsMnemonicLabelInMillisecondsAndTheKey) {
    // The number is used twice: after the ampersand, which makes it the menu mnemonic, and in the
    // key name after the tab, which sets off the shortcut column.
    EXPECT_EQ(SearchItemText(1, L"\u22643"), L"&1: \u22643 ms\tF1");
    EXPECT_EQ(SearchItemText(5, L"\u2264500"), L"&5: \u2264500 ms\tF5");
}

TEST(MillisecondsText, TwoDecimalsWithTheGivenSeparator) {
    // Times are in microseconds and are rounded, not cut, to hundredths of a millisecond: 5 is
    // 0.005 ms and gives 0,01, while 4 gives 0,00.
    const struct { int64_t time; const char* separator; const char* text; } cases[] = {
        {250, ",", "0,25"}, {250, ".", "0.25"}, {0, ",", "0,00"}, {3000, ",", "3,00"},
        {1234567, ",", "1234,57"},  // no grouping
        {-250, ",", "-0,25"}, {5, ",", "0,01"}, {4, ",", "0,00"},
        {1500, "::", "1::50"},  // a separator may be longer than one character
    };
    for (const auto& c : cases) EXPECT_EQ(MillisecondsText(c.time, c.separator), c.text) << c.time;
}

// Only the unreadable block's time is words; its neighbours are times.
TEST(BlockTimeText, MillisecondsOrTheReadErrorOfAnUnreadableBlock) {
    // The error words need an exact match on the raw time. One microsecond to either side rounds
    // to the same 1000000,00, so a check made after rounding would turn real times into errors.
    const struct { int64_t time; const wchar_t* separator; const wchar_t* text; } cases[] = {
        {12340, L",", L"12,34"}, {-250, L".", L"-0.25"}, {1500, L"::", L"1::50"},
        {UnreadableBlockTime, L",", L"ошибка чтения"},
        {UnreadableBlockTime - 1, L",", L"1000000,00"}, {UnreadableBlockTime + 1, L",", L"1000000,00"},
        {UnreadableBlockTime - 10, L",", L"999999,99"},
    };
    for (const auto& c : cases) EXPECT_EQ(BlockTimeText(c.time, c.separator), c.text) << c.time;
}

}  // namespace

TEST(DifferenceTextTest, CaptionProgressAndBothTimes) {
    EXPECT_EQ(DifferenceCaption("C:\\logs\\new.bin", "D:\\old.bin"),
              std::string("new.bin (сравнение с old.bin) - ") + ProgramTitle);
    EXPECT_EQ(DifferenceProgressCaption("C:\\new.bin", 42), std::string("Сравнение: 42% - new.bin - ") + ProgramTitle);
    EXPECT_EQ(BothTimesText(true, 12340, 456780, ","), L"12,34 \u2192 456,78");
    // The flag covers the first time only: when false, its value is ignored and a dash stands in
    // its place.
    EXPECT_EQ(BothTimesText(false, 0, 500, "."), L"\u2014 \u2192 0.50");
    EXPECT_EQ(BothTimesText(true, UnreadableBlockTime, 456780, ","), L"ошибка чтения \u2192 456,78");
    EXPECT_EQ(BothTimesText(true, 12340, UnreadableBlockTime, ","), L"12,34 \u2192 ошибка чтения");
    EXPECT_EQ(BothTimesText(false, 0, UnreadableBlockTime, ","), L"\u2014 \u2192 ошибка чтения");
}
