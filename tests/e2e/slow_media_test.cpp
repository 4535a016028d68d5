// The real program on a slow and on a failing medium: a FUSE mount that reads
// at 40 MB/s and fails every read past an offset (tools/slow_mount.py), and a
// file shrunk from outside while it is shown. The window comes first and
// answers while the log is counted in the background; the final panel equals
// the counts of the whole log; a failed read ends in a message naming the file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "categories.h"
#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
// The program's caption carries this text, followed by the percent done, while a counting pass
// runs. Its presence is how the tests tell that the pass is under way, and PercentOf reads the
// digits right behind it, so it must match the caption to the last space.
const std::string CountingMark = " (подсчёт: ";
constexpr int OpenDialogFileNameId = 1148;  // the file name box of the system's open dialog
constexpr int64_t SlowRecords = 8 << 20;     // 128 MiB: about 3 s at 40 MB/s
constexpr int64_t FailingRecords = 4 << 20;  // 64 MiB, failing past 32 MiB
// Half of failing.bin: the reads of the first 32 MiB succeed, so the window can open before the
// pass meets the failure.
constexpr int64_t FailOffset = 32 << 20;

// The medium: a folder of logs and, with FUSE, its slow mount.
struct TMedium {
    std::string Unix;  // /tmp/vararuvido-media-PID
    bool Fuse = false;
    std::string Source() const { return WindowsPath(Unix + "/src"); }
    // Where the program reads name from: the slow mount, or the folder itself.
    std::string Slow(const std::string& name) const {
        return WindowsPath(Unix + (Fuse ? "/mnt/" : "/src/") + name);
    }
    std::string Plain(const std::string& name) const { return WindowsPath(Unix + "/src/" + name); }
};
// Filled once by SetUpTestSuite and only read by the tests after that.
TMedium Medium;

// Shell steps report back through marker files: a command touches one on success, and this looks
// for it through the Windows view of the Unix path.
bool Exists(const std::string& unixPath) {
    return GetFileAttributesA(WindowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives -1 when the caption has no counting mark, so a wait for "at least 1" stays false both
// before the pass and after it. With "37" behind the mark the result is 37, as atoll stops at the
// first character that is no digit.
int64_t PercentOf(const std::string& caption) {
    const size_t at = caption.find(CountingMark);
    return at == std::string::npos ? -1 : std::atoll(caption.c_str() + at + CountingMark.size());
}

// Works the counts out from the sample generator, not from the file or the program, so the panel
// is checked against an independent result. The arguments of SampleTime must describe the same
// records that WriteSampleLog wrote.
std::array<int32_t, CategoryCount> ExpectedCounts(int64_t records, const TCategoryBounds& bounds) {
    std::array<int32_t, CategoryCount> counts = {};
    for (int64_t i = 0; i < records; ++i) ++counts[size_t(ClassifyTime(SampleTime(1, i), bounds))];
    return counts;
}

class SlowMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps the folders of two simultaneous runs apart.
        Medium.Unix = "/tmp/vararuvido-media-" + std::to_string(GetCurrentProcessId());
        const std::string& base = Medium.Unix;
        ASSERT_TRUE(RunUnixCommand("mkdir -p " + base + "/src " + base + "/mnt"));
        SampleLogOptions options;
        options.RecordCount = SlowRecords;
        ASSERT_TRUE(WriteSampleLog(Medium.Plain("slow.bin"), options));
        options.RecordCount = FailingRecords;
        ASSERT_TRUE(WriteSampleLog(Medium.Plain("failing.bin"), options));
        options.RecordCount = 1000;
        ASSERT_TRUE(WriteSampleLog(Medium.Plain("small.bin"), options));

        const char* script = SLOW_MOUNT_SCRIPT;
        // The marker is touched only if both checks before it succeed, so its existence means that
        // the device and the Python module are there.
        RunUnixCommand("test -c /dev/fuse && /usr/bin/python3 -c 'import fusepy' && touch " + base + "/fuse");
        if (script && Exists(base + "/fuse")) {
            // The trailing & leaves the mount script running in the background while this command
            // returns, so the mount may not be ready yet and has to be waited for below.
            RunUnixCommand("(/usr/bin/python3 " + std::string(script) + " " + base + "/src " + base +
                           "/mnt --rate 40e6 --fail-offset " + std::to_string(FailOffset) + " >" + base +
                           "/mount.log 2>&1 &)");
            // At most 100 tries, each starting a shell command. If the mount never appears, Fuse
            // stays false and the fallback below takes over.
            for (int i = 0; i < 100 && !Exists(base + "/mounted"); ++i)
                RunUnixCommand("mountpoint -q " + base + "/mnt && touch " + base + "/mounted");
            Medium.Fuse = Exists(base + "/mounted");
        }
        if (!Medium.Fuse) {
            std::printf("FUSE or python3-fusepy is missing: a pause before each read of the program's pass "
                        "stands in for the slow medium, and the failing medium is not tested\n");
            // Set in the test's own environment, which child processes inherit by default, so it
            // has to happen before the first program run starts.
            SetEnvironmentVariableA("ZELK_TEST_READ_DELAY_MS", "10");
            SetEnvironmentVariableA("ZELK_THREADS", "2");
        }
    }
    static void TearDownTestSuite() {
        // The mount goes before the folder, so that rm does not walk into it. The semicolon lets
        // rm run even when there was nothing to unmount.
        RunUnixCommand("umount " + Medium.Unix + "/mnt 2>/dev/null; rm -rf " + Medium.Unix);
        SetEnvironmentVariableA("ZELK_TEST_READ_DELAY_MS", nullptr);
        SetEnvironmentVariableA("ZELK_THREADS", nullptr);
    }
    void SetUp() override {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document before the main window
    }
    void TearDown() override { DeleteConfigKey(); }

    // The main window while the pass is under way (between 1 and 99 %).
    HWND StartCounting(TProgramRun& run) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true, 30000);
        if (!main) return nullptr;
        // EXPECT and not ASSERT, here and below, because ASSERT cannot be used in a function that
        // returns a value. A failed check is recorded and the window is still returned; null means
        // that no window came, which callers must check.
        EXPECT_NE(WindowText(main).find(CountingMark), std::string::npos) << "the window came after the pass";
        EXPECT_TRUE(WaitUntil([&] { return PercentOf(WindowText(main)) >= 1; }, 30000)) << WindowText(main);
        return main;
    }

    static void ExpectPanel(HWND main, const std::string& path, int64_t records,
                            const TCategoryBounds& bounds = DefaultBounds) {
        // Waits for the end of the pass first, since the fields change until then. The exact
        // caption compared next also proves that the counting mark is gone.
        ASSERT_TRUE(WaitForCounted(main, 60000));
        EXPECT_EQ(WindowText(main), MainWindowCaption(path));
        EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(records));
        const std::array<int32_t, CategoryCount> counts = ExpectedCounts(records, bounds);
        for (int i = 0; i < CategoryCount; ++i) {
            // The ids of the count fields are two apart, those of the shares one apart: for i = 2
            // they are IDC_COUNT_1 + 4 and IDC_SHARE_1 + 2.
            EXPECT_EQ(DialogItemText(main, IDC_COUNT_1 + 2 * i), std::to_string(counts[size_t(i)])) << i;
            EXPECT_EQ(DialogItemText(main, IDC_SHARE_1 + i), ShareText(counts[size_t(i)], int32_t(records))) << i;
        }
    }

    // The fields are read one by one while the program may be updating them, so during a pass the
    // sum is only a sample of the progress.
    static int64_t CountSum(HWND main) {
        int64_t sum = 0;
        for (int i = 0; i < CategoryCount; ++i) sum += std::atoll(DialogItemText(main, IDC_COUNT_1 + 2 * i).c_str());
        return sum;
    }

    // The read-failure box naming path: its text's first line, and a reason after it.
    static void ExpectReadFailure(TProgramRun& run, const std::string& path, DWORD reason = 0) {
        // Takes the run to its end: once the box is dismissed, the program must exit by itself
        // with code 0. With reason 0 any text after the first line will do.
        HWND box = run.WaitForWindow(ProgramTitle, false, 30000);
        ASSERT_TRUE(box) << "no message";
        const std::string text = MessageBoxText(box);
        const std::string first = "Не удалось прочитать файл \"" + path + "\"\r\n";
        EXPECT_EQ(text.substr(0, first.size()), first) << text;
        EXPECT_GT(text.size(), first.size()) << "no system reason";
        if (reason) {
            EXPECT_EQ(text.substr(first.size()), SystemMessage(reason));
        }
        std::printf("the message: %s\n", text.c_str());
        PressButton(box, IDOK);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
};

TEST_F(SlowMediaTest, TheWindowComesFirstAnswersAndEndsWithTheWholeCounts) {
    const std::string path = Medium.Slow("slow.bin");
    const DWORD start = GetTickCount();
    TProgramRun run({path});
    HWND main = StartCounting(run);
    ASSERT_TRUE(main);
    std::printf("window after %lu ms, %s\n", GetTickCount() - start, WindowText(main).c_str());
    if (const char* shots = std::getenv("VARARUVIDO_SHOTS"))
        RunUnixCommand("import -window root -trim +repage " + std::string(shots) + "/pass-middle.png");

    // The counts rise while the window answers; the slowest answer is noted.
    int64_t firstSum = CountSum(main), lastSum = firstSum;
    DWORD worstAnswer = 0;
    while (WindowText(main).find(CountingMark) != std::string::npos && GetTickCount() - start < 60000) {
        const DWORD asked = GetTickCount();
        DWORD_PTR result = 0;
        // WM_NULL does nothing by itself, but it is answered only when the window's thread handles
        // messages. An answer later than 5 seconds fails the test; the slowest time is merely
        // printed.
        ASSERT_TRUE(SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) << "no answer";
        worstAnswer = std::max(worstAnswer, GetTickCount() - asked);
        lastSum = std::max(lastSum, CountSum(main));
        Sleep(100);
    }
    std::printf("pass done after %lu ms; slowest answer during it %lu ms\n", GetTickCount() - start, worstAnswer);
    // Shows that the first sample was taken before the pass had finished, without which the rise
    // checked next would mean nothing.
    EXPECT_LT(firstSum, SlowRecords);
    EXPECT_GT(lastSum, firstSum) << "the counts did not rise";
    ExpectPanel(main, path, SlowRecords);
    if (const char* shots = std::getenv("VARARUVIDO_SHOTS"))
        RunUnixCommand("import -window root -trim +repage " + std::string(shots) + "/pass-end.png");
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(SlowMediaTest, AnotherLogOpenedInTheMiddleOfThePassIsShownWhole) {
    TProgramRun run({Medium.Slow("slow.bin")});
    HWND main = StartCounting(run);
    ASSERT_TRUE(main);
    // Posted, not sent: a send would not return while the command's handler is busy with the modal
    // dialog.
    PostMessageA(main, WM_COMMAND, CMD_OPEN, 0);
    HWND dialog = run.WaitForWindow("Открыть журнал");
    ASSERT_TRUE(dialog);
    const std::string small = Medium.Plain("small.bin");
    ASSERT_TRUE(SetDlgItemTextA(dialog, OpenDialogFileNameId, small.c_str()));
    PressButton(dialog, IDOK);
    // The new caption is awaited before the panel is read. The 1000 records expected then show
    // that nothing counted from slow.bin is left in the totals.
    ASSERT_TRUE(run.WaitForWindow(MainWindowCaption(small), false, 30000)) << WindowText(main);
    ExpectPanel(main, small, 1000);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(SlowMediaTest, SettingsAcceptedInTheMiddleOfThePassCountAnewWithTheNewBounds) {
    const std::string path = Medium.Slow("slow.bin");
    TProgramRun run({path});
    HWND main = StartCounting(run);
    ASSERT_TRUE(main);
    PostMessageA(main, WM_COMMAND, CMD_SETTINGS, 0);
    HWND dialog = run.WaitForWindow("Настройка");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(SetDlgItemTextA(dialog, IDC_SETUP_BOUND_1, "1"));
    PressButton(dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    TCategoryBounds bounds = DefaultBounds;
    // The "1" typed into the dialog is 1000 in the unit of the bounds. Only the first bound
    // changes, so the others keep their defaults.
    bounds[0] = 1000;
    ExpectPanel(main, path, SlowRecords, bounds);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(SlowMediaTest, ExitInTheMiddleOfThePassIsAtOnce) {
    TProgramRun run({Medium.Slow("slow.bin")});
    HWND main = StartCounting(run);
    ASSERT_TRUE(main);
    const DWORD asked = GetTickCount();
    PostMessageA(main, WM_CLOSE, 0, 0);
    // The limit of 5 seconds is what the test enforces; the measured time is only printed.
    EXPECT_EQ(run.WaitForExit(5000), 0u);
    std::printf("the program ended %lu ms after its close box\n", GetTickCount() - asked);
}

TEST_F(SlowMediaTest, AMediumThatFailsPastAnOffsetEndsInAMessageNamingTheFile) {
    // The fallback only delays reads and cannot make one fail.
    if (!Medium.Fuse) GTEST_SKIP() << "needs the FUSE mount";
    const std::string path = Medium.Slow("failing.bin");
    TProgramRun run({path});
    ASSERT_TRUE(run.WaitForWindow(MainCaptionEnd, true, 30000)) << "the window did not come first";
    ExpectReadFailure(run, path);
}

TEST_F(SlowMediaTest, AFileShrunkFromOutsideWhileShownEndsInAMessageNamingTheFile) {
    SampleLogOptions options;
    options.RecordCount = 200000;
    // A file of its own, so that the logs shared by the suite stay whole.
    const std::string path = Medium.Plain("shrinking.bin");
    ASSERT_TRUE(WriteSampleLog(path, options));
    TProgramRun run({path});
    HWND main = run.WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);
    // The pass must be over before the file is cut, so that the failing read is the map's and not
    // the pass's.
    ASSERT_TRUE(WaitForCounted(main));
    // At 16 bytes a record the log takes about 3.2 MB, of which some 6,250 records remain. The
    // last rows, where End leads, then lie past the end of the file, hence ERROR_HANDLE_EOF below.
    ASSERT_TRUE(RunUnixCommand("truncate -s 100000 " + Medium.Unix + "/src/shrinking.bin"));
    PostMessageA(GetDlgItem(main, IDC_BLOCK_VIEW), WM_KEYDOWN, VK_END, 0);  // the map reads the end of the log
    ExpectReadFailure(run, path, ERROR_HANDLE_EOF);
}

}  // namespace
