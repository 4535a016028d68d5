// System error texts and the raising helpers, against the system's own messages.
#include <gtest/gtest.h>

#include <stdexcept>

#include "code_page_text.h"
#include "error_box.h"
#include "sys_error.h"
#include "test_support.h"

namespace {

// Checks how error texts are made and carried by exceptions. SysErrorText turns a code into the
// system's text, RaiseError formats a message and may add that text from the thread's last error,
// and ErrorText gives the wide text for display. Each raising test sets the last error itself just
// before the call, since other calls may change it.
TEST(SysErrorText, GivesTheSystemTextTrimmedOrTheCodeInHex) {
    EXPECT_EQ(SysErrorText(0), "");
    EXPECT_EQ(SysErrorText(ERROR_FILE_NOT_FOUND), SystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SysErrorText(ERROR_SHARING_VIOLATION), SystemMessage(ERROR_SHARING_VIOLATION));
    // The next check means something only if the system has no text for this code.
    ASSERT_EQ(SystemMessage(0x2000ABCD), "") << "the code chosen to have no text has one";
    EXPECT_EQ(SysErrorText(0x2000ABCD), "0x2000ABCD: unknown error");
}

TEST(RaiseError, PlainErrorsCarryTheFormattedMessageOnly) {
    // Set although no system text is asked for, so that one added by mistake would show.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        RaiseError("Файл \"%s\" слишком мал", "C:\\x.bin", false);
    } catch (const ESysError&) {
        // ESysError is also an Exception, so its handler has to come first to be reached.
        FAIL() << "a plain error carried a system text";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Файл \"C:\\x.bin\" слишком мал");
    }
}

TEST(RaiseError, SystemErrorsAddTheTextOfTheLastErrorOnASecondLine) {
    // With code 0 the text is empty but the line break stays, so the message ends in "\r\n".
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

// A path no ANSI code page holds keeps every character in the text the
// viewer shows, while the ANSI message stays what it always was ('?' for them).
TEST(RaiseError, APathOutsideTheAnsiCodePageIsWholeInTheShownText) {
    const std::wstring path = L"Z:\\Проверки Ω\\Δίσκος 日本.bin";
    const std::string ansiPath = NarrowFrom(path, CP_ACP);
    const struct { bool withSystemError; std::string message; std::wstring shown; } cases[] = {
        {false, "Файл \"" + ansiPath + "\" слишком мал", L"Файл \"" + path + L"\" слишком мал"},
        {true, "Файл \"" + ansiPath + "\" слишком мал\r\n" + SystemMessage(ERROR_ACCESS_DENIED),
         L"Файл \"" + path + L"\" слишком мал\r\n" + WideFrom(SystemMessage(ERROR_ACCESS_DENIED), CP_ACP)},
    };
    for (const auto& c : cases) {
        SetLastError(ERROR_ACCESS_DENIED);
        try {
            RaiseError(TooSmallFormat, path, c.withSystemError);
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
            // The wide text cannot be recovered from the ANSI message, where characters are
            // already lost; the exception has to carry it separately.
            EXPECT_EQ(ErrorText(error), c.shown);
        }
    }
}

TEST(ErrorText, OtherExceptionsAreTheProgramsNarrowTexts) {
    const std::runtime_error error("Лог нельзя сменить, пока идёт сохранение.");
    EXPECT_EQ(ErrorText(error), L"Лог нельзя сменить, пока идёт сохранение.");
    // The bytes CE A9 are one UTF-8 character, U+03A9, so a reading by the ANSI code page would
    // give different text.
    EXPECT_EQ(ErrorText(Exception("UTF-8 \xce\xa9")), L"UTF-8 \u03a9") << "an Exception of one text is UTF-8";
}

}  // namespace
