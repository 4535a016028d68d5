// System error texts and the raising helpers, against the system's own messages.
#include <gtest/gtest.h>

#include "sys_error.h"
#include "test_support.h"

namespace {

TEST(SysErrorText, GivesTheSystemTextTrimmedOrTheCodeInHex) {
    EXPECT_EQ(SysErrorText(0), "");
    EXPECT_EQ(SysErrorText(ERROR_FILE_NOT_FOUND), SystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SysErrorText(ERROR_SHARING_VIOLATION), SystemMessage(ERROR_SHARING_VIOLATION));
    ASSERT_EQ(SystemMessage(0x2000ABCD), "") << "the code chosen to have no text has one";
    EXPECT_EQ(SysErrorText(0x2000ABCD), "0x2000ABCD: unknown error");
}

TEST(RaiseError, PlainErrorsCarryTheFormattedMessageOnly) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        RaiseError("Файл \"%s\" слишком мал", "C:\\x.bin", false);
    } catch (const ESysError&) {
        FAIL() << "a plain error carried a system text";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Файл \"C:\\x.bin\" слишком мал");
    }
}

TEST(RaiseError, SystemErrorsAddTheTextOfTheLastErrorOnASecondLine) {
    const struct { DWORD code; std::string secondLine; } cases[] = {
        {ERROR_ACCESS_DENIED, SystemMessage(ERROR_ACCESS_DENIED)},
        {0x2000ABCD, "0x2000ABCD: unknown error"},
        {0, ""},
    };
    for (const auto& c : cases) {
        SetLastError(c.code);
        try {
            RaiseError("Сбой \"%s\"", "arg", true);
        } catch (const ESysError& error) {
            EXPECT_EQ(error.Message(), "Сбой \"arg\"\r\n" + c.secondLine);
        }
    }
}

}  // namespace
