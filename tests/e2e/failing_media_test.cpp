// The real program on a medium that fails on purpose (tools/failing_mount.py:
// each file fails as its name says): at start-up, at an open, during the
// pass, under a paint and a save, under a comparison. Each failure gives one
// box naming the file and the system's reason, which stays until it is
// closed; then the program ends with exit code 0, or the log that was open
// stays open. A close from
// outside under a modal box waits for the box's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
constexpr int FileNameEdit = 1148;        // the file name's edit of the system's open and save dialogs
constexpr int64_t PassRecords = 4 << 20;  // 64 MiB: some 500 reads of the medium
constexpr int64_t ShownRecords = 200000;  // 3.2 MB: read whole by the pass in some 30
constexpr int ReadsBeyondThePass = 400;

// Reads a file of the mount from Linux, each read past the page cache, until
// one fails (the file's failing reads have begun), then leaves none of it cached.
const char* const ExhaustScript =
    "import os, sys\n"
    "f = os.open(sys.argv[1], os.O_RDONLY)\n"
    "at = os.fstat(f).st_size // 2 // 4096 * 4096\n"
    "for _ in range(100000):\n"
    "    os.posix_fadvise(f, 0, 0, os.POSIX_FADV_DONTNEED)\n"
    "    try:\n"
    "        os.pread(f, 4096, at)\n"
    "    except OSError:\n"
    "        break\n"
    "os.posix_fadvise(f, 0, 0, os.POSIX_FADV_DONTNEED)\n";

// The slowest time of the first half of a sample log, and whether a slower
// one follows in its second half: with that bound for the fifth category, the
// first block of the sixth lies far into the log.
struct TFarSlowest {
    uint32_t Seed = 0;
    int64_t Bound = 0;
};

TFarSlowest FindFarSlowest(int64_t records) {
    for (uint32_t seed = 1; seed < 100; ++seed) {
        int64_t firstHalf = 0, secondHalf = 0;
        for (int64_t i = 0; i < records; ++i) {
            int64_t& slowest = i < records / 2 ? firstHalf : secondHalf;
            slowest = std::max(slowest, SampleTime(seed, i));
        }
        if (secondHalf > firstHalf) return {seed, firstHalf};
    }
    return {};
}

bool Exists(const std::string& unixPath) {
    return GetFileAttributesA(WindowsPath(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// How often each racy case runs: ZELK_FAILING_RUNS, 3 unless set.
int RacyRuns() {
    const char* runs = std::getenv("ZELK_FAILING_RUNS");
    const int count = runs ? std::atoi(runs) : 3;
    return count > 0 ? count : 3;
}

// The system's open or save dialog of caption: path typed in, accepted.
void ChooseInDialog(TProgramRun& run, const std::string& caption, const std::string& path) {
    HWND dialog = run.WaitForWindow(caption);
    ASSERT_TRUE(dialog) << caption;
    ASSERT_TRUE(SetDlgItemTextA(dialog, FileNameEdit, path.c_str()));
    PressButton(dialog, IDOK);
}

class FailingMediaTest : public ::testing::Test {
protected:
    static std::string Base;  // /tmp/vararuvido-failing-PID: src/ and its mount mnt/
    static bool Mounted;
    static TFarSlowest FarSlowest;  // of shown.bin

    static void SetUpTestSuite() {
        Base = "/tmp/vararuvido-failing-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(RunUnixCommand("mkdir -p " + Base + "/src " + Base + "/mnt"));
        WriteLog("small.bin", 1000);
        WriteLog("pass.bin", PassRecords);
        FarSlowest = FindFarSlowest(ShownRecords);
        ASSERT_NE(FarSlowest.Seed, 0u) << "no sample log with its slowest block in its second half";
        WriteLog("shown.bin", ShownRecords, FarSlowest.Seed);
        const std::string script = WindowsPath(Base + "/exhaust.py");
        WriteFileBytes(script, std::vector<uint8_t>(ExhaustScript, ExhaustScript + std::strlen(ExhaustScript)));
        RunUnixCommand("test -c /dev/fuse && /usr/bin/python3 -c 'import fusepy' && touch " + Base + "/fuse");
        if (!Exists(Base + "/fuse")) return;
        RunUnixCommand("(/usr/bin/python3 " + std::string(FAILING_MOUNT_SCRIPT) + " " + Base + "/src " + Base +
                       "/mnt >" + Base + "/mount.log 2>&1 &)");
        for (int i = 0; i < 100 && !Exists(Base + "/mounted"); ++i)
            RunUnixCommand("mountpoint -q " + Base + "/mnt && touch " + Base + "/mounted");
        Mounted = Exists(Base + "/mounted");
    }
    static void TearDownTestSuite() { RunUnixCommand("umount " + Base + "/mnt 2>/dev/null; rm -rf " + Base); }

    static void WriteLog(const std::string& name, int64_t records, uint32_t seed = 1) {
        SampleLogOptions options;
        options.RecordCount = records;
        options.Seed = seed;
        ASSERT_TRUE(WriteSampleLog(WindowsPath(Base + "/src/" + name), options));
    }

    void SetUp() override {
        if (!Mounted) GTEST_SKIP() << "needs FUSE and python3-fusepy";
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document before the main window
    }
    void TearDown() override { DeleteConfigKey(); }

    // A name of its own for log (a hard link, as the mount counts reads by
    // name) that fails as failing says; the path the program reads it by.
    static std::string Failing(const std::string& log, const std::string& failing) {
        static int made = 0;
        const std::string name = "f" + std::to_string(++made) + "-" + failing + ".bin";
        EXPECT_TRUE(RunUnixCommand("ln " + Base + "/src/" + log + " " + Base + "/src/" + name));
        return WindowsPath(Base + "/mnt/" + name);
    }
    static std::string Plain(const std::string& name) { return WindowsPath(Base + "/src/" + name); }

    // From Linux: the file's failing reads begin, and nothing of it stays cached.
    static void ExhaustReads(const std::string& windowsPath) {
        const std::string name = windowsPath.substr(windowsPath.rfind('\\') + 1);
        ASSERT_TRUE(RunUnixCommand("/usr/bin/python3 " + Base + "/exhaust.py " + Base + "/mnt/" + name, 30000));
    }

    // The one read-failure box naming path, with a reason other than the end
    // of the file; it stays until pressed. Its text.
    static std::string ExpectReadFailureBox(TProgramRun& run, const std::string& path, const std::string& caption) {
        HWND box = run.WaitForWindow(caption, false, 30000);
        EXPECT_TRUE(box) << "no message";
        if (!box) return {};
        const std::string text = MessageBoxText(box);
        const std::string first = "Не удалось прочитать файл \"" + path + "\"\r\n";
        EXPECT_EQ(text.substr(0, first.size()), first) << text;
        const std::string reason = text.size() > first.size() ? text.substr(first.size()) : "";
        EXPECT_FALSE(reason.empty()) << "no system reason";
        EXPECT_NE(reason, SystemMessage(ERROR_HANDLE_EOF)) << "an error taken for the end of the file";
        EXPECT_FALSE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 1000))
            << "the box went by itself";
        std::printf("the message: %s\n", text.c_str());
        PressButton(box, IDOK);
        return text;
    }

    // The whole failure: the program's box, then the end with exit code 0.
    static void ExpectFatalReadFailure(TProgramRun& run, const std::string& path) {
        ExpectReadFailureBox(run, path, ProgramTitle);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }

    static HWND StartCounted(TProgramRun& run) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true, 30000);
        if (main) {
            EXPECT_TRUE(WaitForCounted(main, 60000)) << WindowText(main);
        }
        return main;
    }
};

std::string FailingMediaTest::Base;
bool FailingMediaTest::Mounted = false;
TFarSlowest FailingMediaTest::FarSlowest;

TEST_F(FailingMediaTest, AStartWithTheFirstPageUnreadableEndsInTheMessage) {
    const std::string path = Failing("small.bin", "eio-at-1000");
    TProgramRun run({path});
    ExpectFatalReadFailure(run, path);
}

TEST_F(FailingMediaTest, AnOpenWithTheFirstPageUnreadableKeepsTheOpenLog) {
    const std::string good = Plain("small.bin");
    TProgramRun run({good});
    HWND main = StartCounted(run);
    ASSERT_TRUE(main);
    const std::string caption = WindowText(main), total = DialogItemText(main, IDC_TOTAL),
                      header = DialogItemText(main, IDC_HEADER_EDIT);
    PostMessageA(main, WM_COMMAND, CMD_OPEN, 0);
    const std::string path = Failing("small.bin", "eio-at-100");
    ChooseInDialog(run, "Открыть журнал", path);
    ExpectReadFailureBox(run, path, "Ошибка");
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
    EXPECT_EQ(WindowText(main), caption);
    EXPECT_EQ(DialogItemText(main, IDC_TOTAL), total);
    EXPECT_EQ(DialogItemText(main, IDC_HEADER_EDIT), header);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

// Racy: the failure comes while the window starts and the pass runs.
TEST_F(FailingMediaTest, AMediumFailingDuringThePassEndsInOneMessageThatStays) {
    for (const char* failing : {"eio-after-20", "vanish-after-30"}) {
        for (int run = 0; run < RacyRuns(); ++run) {
            SCOPED_TRACE(std::string(failing) + ", run " + std::to_string(run + 1));
            const std::string path = Failing("pass.bin", failing);
            TProgramRun program({path});
            ExpectFatalReadFailure(program, path);
        }
    }
}

void FindTheSlowest(TProgramRun&, HWND main, const std::string&) { PostMessageA(main, WM_COMMAND, CMD_FIND_6, 0); }

void PaintTheEnd(TProgramRun&, HWND main, const std::string&) {
    PostMessageA(GetDlgItem(main, IDC_BLOCK_VIEW), WM_KEYDOWN, VK_END, 0);
}

void SaveAReport(TProgramRun& run, HWND main, const std::string& target) {
    PostMessageA(main, WM_COMMAND, CMD_SAVE_REPORT, 0);
    ChooseInDialog(run, "Сохранить отчёт", target);
}

// After the pass, the log's unread pages fail: the map painting them, a
// search and a save reading them touch the view, the last resort's path.
TEST_F(FailingMediaTest, AViewThatFailsUnderAPaintASearchOrASaveEndsInTheMessage) {
    struct TCase {
        const char* Name;
        void (*Act)(TProgramRun& run, HWND main, const std::string& target);
        bool SlowestFarIn;  // a sixth category whose first block lies in the log's second half
    };
    const TCase cases[] = {
        {"paint", PaintTheEnd, false}, {"search", FindTheSlowest, true}, {"save", SaveAReport, false}};
    TTempDir saves;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.SlowestFarIn) SetConfigValue("Range5", REG_QWORD, QWordBytes(uint64_t(FarSlowest.Bound)));
        const std::string path = Failing("shown.bin", "eio-after-" + std::to_string(ReadsBeyondThePass));
        TProgramRun run({path});
        HWND main = StartCounted(run);
        ASSERT_TRUE(main);
        ExhaustReads(path);
        const std::string target = saves.File(std::string(c.Name) + ".html");
        c.Act(run, main, target);
        ExpectFatalReadFailure(run, path);
        EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES) << "a report of a log not read whole";
        EXPECT_EQ(FilesIn(saves.Path()), std::vector<std::string>()) << "a file left beside the report";
    }
}

// The earlier log of a comparison is read by the comparison's job with
// ReadFile: a medium that fails after the open has checked the log gives one
// box naming that log with the system's reason, and the open log stays shown
// and answering (a search moves "Окно:", a zoom is kept at exit).
TEST_F(FailingMediaTest, AnEarlierLogThatFailsUnderAComparisonLeavesTheOpenLogShown) {
    SetConfigValue("BlockSize", REG_DWORD, DWordBytes(6));
    TProgramRun run({Plain("small.bin")});
    HWND main = StartCounted(run);
    ASSERT_TRUE(main);
    const std::string caption = WindowText(main), total = DialogItemText(main, IDC_TOTAL),
                      top = DialogItemText(main, IDC_TOP_LBA);
    // Past what the open reads: the first megabyte's end, and the reads after the open's.
    for (const char* failing : {"eio-at-1048576", "eio-after-8", "vanish-after-8"}) {
        SCOPED_TRACE(failing);
        PostMessageA(main, WM_COMMAND, CMD_COMPARE, 0);
        const std::string earlier = Failing("shown.bin", failing);
        ChooseInDialog(run, "Открыть журнал", earlier);
        ExpectReadFailureBox(run, earlier, "Ошибка");
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }));
        EXPECT_TRUE(WaitUntil([&] { return WindowText(main) == caption; })) << WindowText(main);
        EXPECT_EQ(DialogItemText(main, IDC_TOTAL), total);
    }
    for (int command = CMD_FIND_1; command <= CMD_FIND_6 && DialogItemText(main, IDC_TOP_LBA) == top; ++command)
        SendMessageA(main, WM_COMMAND, command, 0);
    EXPECT_NE(DialogItemText(main, IDC_TOP_LBA), top) << "no search moved the map";
    SendMessageA(main, WM_COMMAND, CMD_ZOOM_IN, 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    const TRegValues values = ReadConfigValues();
    ASSERT_TRUE(values.count("BlockSize"));
    EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(7));
}

// The save dialog's own box ("the path does not exist") is up when the close
// comes: the program ends only after the box and the dialog, as asked, with
// its settings saved.
TEST_F(FailingMediaTest, ACloseUnderAModalBoxWaitsForItsEnd) {
    TProgramRun run({Plain("small.bin")});
    HWND main = StartCounted(run);
    ASSERT_TRUE(main);
    PostMessageA(main, WM_COMMAND, CMD_SAVE_REPORT, 0);
    HWND dialog = run.WaitForWindow("Сохранить отчёт");
    ASSERT_TRUE(dialog);
    const std::string missing = WindowsPath(Base + "/no-such-folder/report.html");
    ASSERT_TRUE(SetDlgItemTextA(dialog, FileNameEdit, missing.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND window : VisibleWindowsOf(run.ProcessId()))
            if (window != dialog && window != main && !GetDlgItem(window, FileNameEdit)) box = window;
        return box != nullptr;
    })) << "no box about the path";
    PostMessageA(main, WM_CLOSE, 0, 0);
    PostMessageA(main, WM_COMMAND, CMD_EXIT, 0);
    EXPECT_EQ(run.WaitForExit(1000), DWORD(STILL_ACTIVE)) << "the program ended under the box";
    EXPECT_TRUE(IsWindow(box) && IsWindow(dialog));
    PressButton(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindow(main)) << "the close came before the dialog's end";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_EQ(ReadConfigValues().count("BlockSize"), 1u) << "the settings were not saved";
}

}  // namespace
