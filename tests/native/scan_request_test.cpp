/*
 * Checks the rules around one run of the separate scanner program. A typed block size and range
 * are parsed and judged, a log name is proposed, and the finished request becomes a command line.
 * When the program ends, its exit code decides both the next scan state, which sets the menu item,
 * and the message to show. The tests pass in plain values and share no state, so they can run in
 * any order.
 */
#include "scan_request.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanBlockSectors, AWholeNumberFromOneToTheScannersLimit) {
    const struct {
        const char* text;
        bool ok;
        uint32_t sectors;
    } cases[] = {{"256", true, 256},  {"1", true, 1},           {"16384", true, 16384}, {"0", false, 0},
                 {"16385", false, 0}, {"", false, 0},           {"2 56", false, 0},     {"0x100", false, 0},
                 {"-1", false, 0},    {"99999999999", false, 0}};
    for (const auto& c : cases) {
        // The 7 is a marker: a refused text must leave the caller's value as it was, so 7 has to
        // come back for "0" or "16385".
        uint32_t sectors = 7;
        EXPECT_EQ(ParseScanBlockSectors(c.text, sectors), c.ok) << c.text;
        EXPECT_EQ(sectors, c.ok ? c.sectors : 7u) << c.text;
    }
}

TEST(ScanRangeEnd, BlankIsTheDisksOwnEndElseAnLbaAsGoToLbaTakesIt) {
    // Starts with a value so that the blank text is seen to clear it: an empty optional means the
    // disk's own end, which differs from a failed parse.
    std::optional<uint64_t> lba = 5;
    EXPECT_TRUE(ParseScanRangeEnd("  ", lba));
    EXPECT_FALSE(lba);
    // Blanks between digits are accepted here as grouping, while the block size above refuses "2
    // 56".
    EXPECT_TRUE(ParseScanRangeEnd("1 000 000", lba));
    EXPECT_EQ(lba, 1000000u);
    EXPECT_TRUE(ParseScanRangeEnd("0x10", lba));
    EXPECT_EQ(lba, 16u);
    for (const char* wrong : {"abc", "-5", "1,5", "0x"}) EXPECT_FALSE(ParseScanRangeEnd(wrong, lba)) << wrong;
}

TEST(ScanRangeProblem, AnEmptyRangeAndOneBeyondAKnownEnd) {
    EXPECT_EQ(ScanRangeProblem(std::nullopt, std::nullopt, 0), L"");
    EXPECT_EQ(ScanRangeProblem(100, 200, 1000), L"");
    // The end is exclusive: on a disk of 1000 sectors the last LBA is 999, so an end of 1000 is
    // fine and 1001 is not. A start of 1000 already lies past the disk.
    EXPECT_EQ(ScanRangeProblem(100, 1000, 1000), L"");
    EXPECT_EQ(ScanRangeProblem(100, 100, 1000), L"Конец диапазона (100) должен быть больше его начала (100).");
    EXPECT_EQ(ScanRangeProblem(1000, std::nullopt, 1000),
              L"Начало диапазона (1000) за концом диска: на нём 1000 секторов.");
    EXPECT_EQ(ScanRangeProblem(std::nullopt, 1001, 1000),
              L"Конец диапазона (1001) за концом диска: на нём 1000 секторов.");
    // A disk whose size the system does not say: the scanner finds its end.
    EXPECT_EQ(ScanRangeProblem(5000, 9000, 0), L"");
}

TEST(ProposedScanLogName, ModelSerialAndTimeWithWhatNoFileNameTakesReplaced) {
    // A std::tm counts years from 1900 and months from 0, so month 11 is the 12 in the expected
    // names.
    std::tm when = {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    const struct {
        const wchar_t *model, *serial, *fallback, *name;
    } cases[] = {
        {L"WDC WD10EZEX-08M2NA0", L"WD-WCC3F1234567", L"PhysicalDrive1",
         L"WDC WD10EZEX-08M2NA0-WD-WCC3F1234567-2026-12-05 09-07-03.bin"},
        {L"A/B:C*D?", L"x\"y<z>|\\", L"", L"A_B_C_D_-x_y_z___-2026-12-05 09-07-03.bin"},
        {L"Model\x1B", L"", L"K", L"Model_-2026-12-05 09-07-03.bin"},
        {L"", L"", L"PhysicalDrive0", L"PhysicalDrive0-2026-12-05 09-07-03.bin"},
        {L" . ", L"", L"", L"2026-12-05 09-07-03.bin"},  // a name of dots and blanks is none
        {L"Диск.", L" 123 ", L"", L"Диск-123-2026-12-05 09-07-03.bin"},
    };
    // A character that a file name cannot hold, or a control character, becomes one underscore,
    // and blanks and dots at the ends of a part are dropped. The fallback stands in when model and
    // serial are both empty; with a model present, as in the row with K, it is ignored.
    for (const auto& c : cases) EXPECT_EQ(ProposedScanLogName(c.model, c.serial, c.fallback, when), c.name) << c.name;
}

TEST(QuotedArgument, SplitsBackAsTheCRuntimeSplitsACommandLine) {
    const struct {
        const wchar_t *argument, *quoted;
    } cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"C:\\Мои документы\\ZELK\\a b.bin", L"\"C:\\Мои документы\\ZELK\\a b.bin\""},
        {L"\\\\.\\PhysicalDrive1", L"\\\\.\\PhysicalDrive1"},  // backslashes without a quote stay single
        {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
    };
    // Backslashes are special only in front of a quote. In a\"b the one backslash is doubled and
    // one more escapes the quote, giving three; a trailing backslash is doubled too, or it would
    // escape the closing quote.
    for (const auto& c : cases) EXPECT_EQ(QuotedArgument(c.argument), c.quoted) << c.quoted;
}

TEST(ScanArguments, TheRequestAndOnlyTheOptionsGiven) {
    TScanRequest request;
    request.Device = L"\\\\.\\E:";
    request.Log = L"C:\\Users\\u\\Documents\\ZELK\\m-s-2026-12-05 09-07-03.bin";
    // The block size is written even when the request leaves it at its default of 256, whereas an
    // unset From or To and the empty event and message file names add nothing.
    EXPECT_EQ(ScanArguments(request, false, L"", L""),
              L"scan \\\\.\\E: -o \"C:\\Users\\u\\Documents\\ZELK\\m-s-2026-12-05 09-07-03.bin\" --block 256");
    request.Log = L"D:\\l.bin";
    request.BlockSectors = 64;
    request.From = 1000;
    request.To = 2000;
    EXPECT_EQ(ScanArguments(request, true, L"Local\\zelk-stop-1", L"C:\\Temp\\m 1.txt"),
              L"scan \\\\.\\E: -o D:\\l.bin --block 64 --from 1000 --to 2000 --resume --stop-event "
              L"Local\\zelk-stop-1 --message-file \"C:\\Temp\\m 1.txt\"");
}

TEST(DiskSizeText, TenthsOfDecimalUnitsRoundedDown) {
    const struct {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {{0, L"размер не известен"},
                 {512, L"512 байт"},
                 {5294080, L"5,2 МБ"},
                 {1000204886016ull, L"1,0 ТБ"},
                 {500107862016ull, L"500,1 ГБ"},
                 {999999999999ull, L"999,9 ГБ"},
                 {1500ull, L"1,5 КБ"}};
    // Units step by 1000, and the tenths are cut off rather than rounded: 5294080 bytes is 5.29 MB
    // and shows 5,2. Cutting also keeps 999999999999 at 999,9 ГБ instead of a rounded 1000,0.
    for (const auto& c : cases) EXPECT_EQ(DiskSizeText(c.bytes, L","), c.text) << c.bytes;
}

TEST(DiskChoiceText, PathModelSerialSizeAndTheSystemsMark) {
    // Tabs separate the three columns of a choice, so an unknown model still needs its own text to
    // keep the size in the third one.
    EXPECT_EQ(DiskChoiceText(L"\\\\.\\PhysicalDrive0", L"WDC WD10", L"WD-1", L"1,0 ТБ", true),
              L"\\\\.\\PhysicalDrive0\tWDC WD10, с/н WD-1\t1,0 ТБ, системный");
    EXPECT_EQ(DiskChoiceText(L"\\\\.\\K:", L"", L"", L"размер не известен", false),
              L"\\\\.\\K:\tмодель не известна\tразмер не известен");
}

TEST(ScanState, TheMenuItemAndTheStateAfterTheScannersExit) {
    EXPECT_EQ(ScanMenuItem(TScanState::None).Text, L"Остановить &проверку");
    EXPECT_FALSE(ScanMenuItem(TScanState::None).Enabled);
    EXPECT_TRUE(ScanMenuItem(TScanState::Running).Enabled);
    EXPECT_EQ(ScanMenuItem(TScanState::Running).Text, L"Остановить &проверку");
    EXPECT_EQ(ScanMenuItem(TScanState::Stopped).Text, L"Продолжить &проверку");
    EXPECT_TRUE(ScanMenuItem(TScanState::Stopped).Enabled);
    // While the scanner is still stopping, the item keeps the stop text but is disabled, so
    // neither a second stop nor an early resume can be chosen.
    EXPECT_EQ(ScanMenuItem(TScanState::Stopping).Text, L"Остановить &проверку");
    EXPECT_FALSE(ScanMenuItem(TScanState::Stopping).Enabled);
    EXPECT_TRUE(MayStartScan(TScanState::None) && MayStartScan(TScanState::Stopped));
    EXPECT_FALSE(MayStartScan(TScanState::Running) || MayStartScan(TScanState::Stopping));
    // Only the stopped code leads to a state that can be continued; the other codes, even an
    // unknown one such as -1, return to None.
    EXPECT_EQ(StateAfterExit(ExitScanStopped), TScanState::Stopped);
    for (int code : {ExitScanDone, ExitScanUsage, ExitScanFailed, ExitScanUnreadable, -1})
        EXPECT_EQ(StateAfterExit(code), TScanState::None) << code;
}

TEST(ScanEndMessage, NothingForADoneOrStoppedScanElseWhatHappened) {
    EXPECT_EQ(ScanEndMessage(ExitScanDone, L"\\\\.\\E:", L""), L"");
    // The scanner's own message is dropped here, because a stop is not reported as a failure.
    EXPECT_EQ(ScanEndMessage(ExitScanStopped, L"\\\\.\\E:", L"проверка остановлена"), L"");
    EXPECT_EQ(ScanEndMessage(ExitScanUnreadable, L"\\\\.\\E:", L""),
              L"Проверка диска \\\\.\\E: закончена: есть нечитаемые блоки (красные на карте).");
    EXPECT_EQ(
        ScanEndMessage(ExitScanFailed, L"\\\\.\\E:", L"Не удалось открыть диск \"\\\\.\\E:\"\nОтказано в доступе."),
        L"Проверка диска \\\\.\\E: не удалась:\nНе удалось открыть диск \"\\\\.\\E:\"\nОтказано в доступе.");
    // Without a message from the scanner, a failure gets a general reason with its code; a code
    // outside the known ones is quoted as a bare number.
    EXPECT_EQ(ScanEndMessage(ExitScanFailed, L"\\\\.\\E:", L""),
              L"Проверка диска \\\\.\\E: не удалась: диск или лог не удалось открыть, прочитать или записать (код 2).");
    EXPECT_EQ(ScanEndMessage(-1073741819, L"\\\\.\\E:", L""),
              L"Проверка диска \\\\.\\E: не удалась: программа проверки закончилась с кодом -1073741819.");
}

}  // namespace
