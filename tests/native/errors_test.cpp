/*
 * Checks error texts: filling a message's placeholder, trimming a raw system text or falling back
 * to its code, and carrying a text in Exception.
 */
#include "errors.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatMessageText, PutsTheArgumentInPlaceOfTheOnePlaceholder) {
    EXPECT_EQ(FormatMessageText("Файл \"%s\" слишком мал", "C:\\a b\\x.bin"), "Файл \"C:\\a b\\x.bin\" слишком мал");
    // The argument is data, never a format.
    EXPECT_EQ(FormatMessageText("[%s]", "%s%n%d"), "[%s%n%d]");
    // A long argument comes back whole, not cut at some fixed buffer size.
    EXPECT_EQ(FormatMessageText("%s", std::string(5000, 'x')).size(), 5000u);
}

TEST(SystemErrorTextFrom, CutsTrailingBlanksButNeverTheFirstCharacter) {
    const struct { std::string raw; std::string text; } cases[] = {
        {"Файл не найден.\r\n", "Файл не найден."},
        {std::string("Text \t\r\n\0 ", 10), "Text"},
        {"  leading kept\r\n", "  leading kept"},
        {" ", " "},
        {std::string("\0\0", 2), std::string("\0", 1)},
        {"x", "x"},
    };
    // The length is passed separately because some raw texts hold NUL characters; code 7 stays out
    // of the result while there is text.
    for (const auto& c : cases) EXPECT_EQ(SystemErrorTextFrom(c.raw.data(), c.raw.size(), 7), c.text);
}

TEST(SystemErrorTextFrom, FallsBackToTheCodeInHexWhenThereIsNoText) {
    EXPECT_EQ(SystemErrorTextFrom("", 0, 0xDEADBEEF), "0xDEADBEEF: unknown error");
    EXPECT_EQ(SystemErrorTextFrom("", 0, 0x1F), "0x0000001F: unknown error");
    // Ten characters of padded hex and fifteen of text make 25, with no terminator counted.
    EXPECT_EQ(SystemErrorTextFrom("", 0, 0x1F).size(), 25u);
}

TEST(Exception, CarriesItsMessage) {
    const Exception error("сообщение");
    EXPECT_EQ(error.Message(), "сообщение");
    EXPECT_STREQ(error.what(), "сообщение");
}

}  // namespace
