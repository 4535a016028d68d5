// The real program started with a log, or without one, under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "categories.h"
#include "exe_driver.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "scan_log.h"
#include "test_support.h"

namespace {

// Taken from the test's own pointer size, so the test and the program must be built for the same
// width.
constexpr bool Is64Bit = sizeof(void*) == 8;
const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;

std::string Quote(const std::string& path) { return "\"" + path + "\""; }
// Gives the first line alone; callers add a line break and the system's text for the error code.
// The box text is compared whole, so each character counts.
std::string OpenFailed(const std::string& path) { return "Не удалсь открыть файл " + Quote(path); }
std::string Corrupt(const std::string& path) {
    return "Файл " + Quote(path) +
           " повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой";
}

// The program's settings live in the registry, outside the temporary folder, so the key is deleted
// on both sides of each test. A test therefore starts as a first run unless it sets FirstRun to 0
// itself.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteConfigKey(); }
    void TearDown() override { DeleteConfigKey(); }

    // Starts the program on path, expects the error box with one of texts,
    // dismisses it and expects a clean end.
    void ExpectErrorBox(const std::string& path, const std::vector<std::string>& texts) {
        // A failed ASSERT leaves this helper but not the test that called it, so a test that calls
        // it twice goes on to its second file.
        TProgramRun run({path});
        HWND box = run.WaitForWindow(ProgramTitle);
        ASSERT_TRUE(box) << "no error box for " << path;
        EXPECT_THAT(MessageBoxText(box), ::testing::AnyOfArray(texts));
        EXPECT_TRUE(VisibleWindowsOf(run.ProcessId()).size() == 1) << "a window beside the error box";
        PressButton(box, IDOK);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }

    TTempDir dir_;
};

TEST_F(StartupTest, MissingFileShowsTheOpenErrorWithTheSystemText) {
    const std::string path = dir_.File("missing.bin");
    ExpectErrorBox(path, {OpenFailed(path) + "\r\n" + SystemMessage(ERROR_FILE_NOT_FOUND)});
}

TEST_F(StartupTest, DirectoryShowsTheOpenErrorWithTheSystemText) {
    const std::string path = dir_.Path();
    // The code for opening a directory is asked of the system at run time instead of being fixed
    // here. Zero would mean that the open succeeded and there is no error text to expect.
    const DWORD code = OpenErrorOf(path);
    ASSERT_NE(code, 0u);
    ExpectErrorBox(path, {OpenFailed(path) + "\r\n" + SystemMessage(code)});
}

// A scan still writing its log: the log opens beside its writer, shown
// growing, and is an ordinary log once it has been idle for five seconds.
TEST_F(StartupTest, LogHeldOpenForWritingOpensAndIsShownGrowingUntilIdle) {
    const std::string path = dir_.File("busy.bin");
    SampleLogOptions options;
    options.RecordCount = 1234;
    WriteFileBytes(path, MakeSampleLog(options));
    // Others may read while this handle has write access, but a reader gets in only if its own
    // open also allows writing.
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // the terms document is not in the way
    TProgramRun run({path});
    // The caption groups the count by thousands, while the total field below shows plain digits.
    HWND main = run.WaitForWindow("busy.bin (идёт запись: 1 234 блока)" + MainCaptionEnd, true);
    ASSERT_TRUE(main) << "not shown growing";
    EXPECT_EQ(DialogItemText(main, IDC_TOTAL), "1234");
    // The limit leaves ample room beyond the five idle seconds. The writer is closed only
    // afterwards, so it is the idle time and not the release of the file that ends the growing
    // state.
    EXPECT_TRUE(run.WaitForWindow("busy.bin" + MainCaptionEnd, true, 15000)) << "still shown growing";
    CloseHandle(writer);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(StartupTest, FilesTooSmallOrTooLargeAreRefusedBeforeMapping) {
    const std::string small = dir_.File("two.bin");
    // Two bytes cannot hold even the four-byte header length.
    WriteFileBytes(small, {4, 0});
    ExpectErrorBox(small, {"Файл " + Quote(small) + " слишком мал"});

    const std::string large = dir_.File("large.bin");
    // This size, 4294967312, does not fit in 32 bits and would be cut to 16 there, so the refusal
    // shows that the full size was looked at. A sparse file keeps the disk use small.
    MakeSparseFile(large, (uint64_t(1) << 32) + 16);
    ExpectErrorBox(large, {"Файл " + Quote(large) + " слишком велик"});
}

TEST_F(StartupTest, FileThatIsNotALogShowsTheCorruptLogError) {
    const std::string path = dir_.File("notes.txt");
    const std::string text = "Это не журнал, а просто текст.\r\n";
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    // The text is long enough to pass the size check, so it must be refused for its contents.
    ExpectErrorBox(path, {Corrupt(path)});
}

// Header length 4, then 2^28 - 1 zero records: 4 GiB - 12 bytes, sparse.
TEST_F(StartupTest, LargestLogOpensInTheWideBuildAndIsRefusedByTheMappingInTheNarrowOne) {
    const std::string path = dir_.File("huge.bin");
    // The records start at offset 4 and take 16 bytes each: 4 + 268435455 * 16 = 4294967284, which
    // is 2^32 - 12.
    MakeSparseFile(path, (uint64_t(1) << 32) - 12, {4, 0, 0, 0});
    if (!Is64Bit) {
        // A 4 GiB view does not fit a 32-bit address space; the code varies by system.
        const std::string refused = "Не удалось отобразить файл " + Quote(path) + " в память\r\n";
        ExpectErrorBox(path, {refused + SystemMessage(ERROR_NOT_ENOUGH_MEMORY),
                              refused + SystemMessage(ERROR_INVALID_PARAMETER)});
        return;
    }
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // the terms document is not in the way
    TProgramRun run({path});
    // The long limits here and below allow for reading through nearly 4 GiB.
    HWND main = run.WaitForWindow(MainCaptionEnd, true, 120000);
    ASSERT_TRUE(main);
    EXPECT_TRUE(WaitForCounted(main, 120000));
    EXPECT_EQ(DialogItemText(main, IDC_TOTAL), "268435455");
    // The records are all zero, so their times fall into the first category and its count equals
    // the total.
    EXPECT_EQ(DialogItemText(main, IDC_COUNT_1), "268435455");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

// Goes through UTF-16, as the system has no direct conversion. Each buffer is made large enough at
// first and then cut to the length returned: UTF-16 needs no more units than UTF-8 has bytes, and
// code page 1251 takes one byte a character. Empty input gives an empty result.
std::string Cp1251FromUtf8(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size())));
    std::string ansi(wide.size() * 2, '\0');
    ansi.resize(WideCharToMultiByte(1251, 0, wide.data(), int(wide.size()), ansi.data(), int(ansi.size()), nullptr,
                                    nullptr));
    return ansi;
}

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of("\t\r\n ");
    // Text of nothing but blanks ends here, so the search from the back below is sure to find
    // something. For "\r\n ab " begin is 3 and the last hit 4, giving a length of 2.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of("\t\r\n ") - begin + 1);
}

TEST_F(StartupTest, ValidLogShowsItsHeaderAndCountsThenSavesAtExit) {
    const std::string path = dir_.File("scan1.bin");
    SampleLogOptions options;
    options.RecordCount = 20000;
    const std::vector<uint8_t> log = MakeSampleLog(options);
    WriteFileBytes(path, log);
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // the terms document is not in the way

    TLogLayout layout;
    ASSERT_TRUE(LocateLogParts(log.data(), uint32_t(log.size()), layout));
    // The expected counts come from classifying the same bytes here with the default bounds. They
    // match the program's because the registry holds no bounds of its own at this point.
    std::array<int32_t, CategoryCount> expected = {};
    const auto* records = reinterpret_cast<const TScanRecord*>(log.data() + layout.RecordsOffset);
    for (int32_t i = 0; i < layout.RecordCount; ++i) ++expected[ClassifyTime(records[i].Time, DefaultBounds)];

    // A second argument is ignored.
    TProgramRun run({path, dir_.File("ignored.bin")});
    HWND main = run.WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);
    // The category counts are final only after the pass, so they must not be read before this.
    EXPECT_TRUE(WaitForCounted(main));
    EXPECT_EQ(WindowText(main), "scan1.bin" + MainCaptionEnd);
    // The header is shown without its outer blanks and read back in code page 1251, so the UTF-8
    // sample goes through both steps before the comparison.
    EXPECT_EQ(DialogItemText(main, IDC_HEADER_EDIT), Cp1251FromUtf8(Trimmed(StandardHeaderTextUtf8())));
    EXPECT_EQ(DialogItemText(main, IDC_TOTAL), "20000");
    const int countIds[CategoryCount] = {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3, IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6};
    for (int i = 0; i < CategoryCount; ++i) EXPECT_EQ(DialogItemText(main, countIds[i]), std::to_string(expected[i]));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    // Read after the program has ended, because it saves its settings on the way out.
    const TRegValues values = ReadConfigValues();
    EXPECT_EQ(values.size(), 13u) << "FirstRun and the twelve settings";
    ASSERT_TRUE(values.count("BlockSize"));
    // No action changed the scale, so this is the default.
    EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(6));
}

TEST_F(StartupTest, CancelledOpenDialogEndsSilentlyWithoutTouchingTheRegistry) {
    // Without an argument the program asks for a file first.
    TProgramRun run;
    HWND dialog = run.WaitForWindow("Открыть журнал");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(VisibleWindowsOf(run.ProcessId()).size(), 1u);
    PressButton(dialog, IDCANCEL);
    EXPECT_EQ(run.WaitForExit(), 0u);
    // Not even the FirstRun flag may be there, so the program must not write it before a file has
    // been chosen.
    EXPECT_FALSE(ConfigKeyExists());
}

TEST_F(StartupTest, FirstRunFlagIsClearedBeforeTheLogIsOpened) {
    const std::string path = dir_.File("missing.bin");
    TProgramRun run({path});
    HWND box = run.WaitForWindow(ProgramTitle);
    ASSERT_TRUE(box);
    // Read while the error box is still up, which shows that the flag was written before the
    // failed open was reported. The single value also shows that the settings have not been saved
    // yet.
    const TRegValues values = ReadConfigValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at("FirstRun").Type, DWORD(REG_DWORD));
    EXPECT_EQ(values.at("FirstRun").Data, DWordBytes(0));
    PressButton(box, IDOK);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

}  // namespace
