// A disk scan started from the real program: "Проверить диск..." on a loop
// device under a drive letter of the prefix, over the scan rig (a FUSE file
// whose every read is slow, tools/scan_rig.py): the menu by its keys, the
// dialog by clicks and typing. The scan starts, the stop item stops it (the
// header says "Прервана"), the same item continues it, and the final log, which the
// window shows, holds every block once. A disk Wine cannot read ends in
// zelkscan's own message and leaves no log. As root; skipped without loop
// devices or FUSE.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exe_driver.h"
#include "physical_disks.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "scan_log.h"
#include "scan_record.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
const std::string ScanDialogCaption = "Проверка диска";
constexpr int RigBlocks = 96;  // of 256 sectors: 12 MiB
constexpr int BlockBytes = 256 * 512;
constexpr const char* RigReadSeconds = "0.05";  // about 5 s for the whole disk

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& windowsPath) {
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// The rig's disk under a drive letter: its Unix folder, loop device and letter.
struct TRigDisk {
    std::string Unix;  // /tmp/vararuvido-scan-PID
    std::string Loop;  // /dev/loopN
    char Letter = 0;
    bool Ready = false;
    std::string Windows(const std::string& name) const { return WindowsPath(Unix + "/" + name); }
    std::string Device() const { return std::string("\\\\.\\") + Letter + ":"; }
};
TRigDisk Rig;

// The records of a log file as zelkscan wrote it (none when it is no log).
std::vector<TScanRecord> RecordsOf(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    std::vector<TScanRecord> records;
    if (bytes.size() < 4) return records;
    const uint32_t header = LogHeaderLength(reinterpret_cast<const uint8_t*>(bytes.data()));
    for (size_t at = header; at + sizeof(TScanRecord) <= bytes.size(); at += sizeof(TScanRecord)) {
        TScanRecord record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        records.push_back(record);
    }
    return records;
}

// Every block of the rig's disk once, in order, up to count.
void ExpectBlocksInOrder(const std::vector<TScanRecord>& records, size_t count) {
    ASSERT_EQ(records.size(), count);
    for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i].Lba, uint64_t(i) * 256) << "record " << i;
}

// The dialog's line of device: the test's process sees the prefix's disks
// as the program does (a listbox's texts cannot be read from another process).
int ItemOf(const std::string& device) {
    const std::vector<TDiskInfo> targets = ListScanTargets();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].Path == device) return int(i);
    return -1;
}

// A click on item of the list, as a person's.
void ClickItem(HWND list, int item) {
    const int height = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    const int top = int(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    const POINT point = ScreenPoint(list, 40, (item - top) * height + height / 2);
    SendRealInput("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
}

// The edit's text replaced by typing, as a person's.
void TypeInto(HWND edit, const std::string& text) {
    RECT rect = {};
    GetClientRect(edit, &rect);
    const POINT point = ScreenPoint(edit, rect.right / 2, rect.bottom / 2);
    SendRealInput("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
    SendRealInput("key ctrl+a BackSpace");
    SendRealInput("type --delay 5 '" + text + "'");
}

class ScanDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Rig.Unix = "/tmp/vararuvido-scan-" + std::to_string(GetCurrentProcessId());
        const std::string& base = Rig.Unix;
        RunUnixCommand(
            "test $(id -u) = 0 && command -v losetup && test -c /dev/fuse && "
            "/usr/bin/python3 -c 'import fusepy' && touch " +
            base + "-able");
        if (!Exists(WindowsPath(base + "-able"))) return;
        RunUnixCommand("rm -f " + base + "-able; mkdir -p " + base + "/src " + base + "/mnt " + base + "/logs");
        RunUnixCommand("head -c " + std::to_string(RigBlocks * BlockBytes) + " /dev/urandom >" + base +
                       "/src/disk.img");
        RunUnixCommand("(setsid /usr/bin/python3 " SCAN_RIG_SCRIPT " " + base + "/src " + base + "/mnt --every " +
                       RigReadSeconds + " >" + base + "/rig.log 2>&1 & echo $! >" + base + "/rig.pid)");
        for (int i = 0; i < 100 && !Exists(Rig.Windows("mounted")); ++i)
            RunUnixCommand("mountpoint -q " + base + "/mnt && touch " + base + "/mounted");
        if (!Exists(Rig.Windows("mounted"))) return;
        // Wine reads through the page cache: a read-ahead of one block makes each block one read of the rig.
        RunUnixCommand("losetup -r --direct-io=on -f --show " + base + "/mnt/disk.img >" + base +
                       "/loop && blockdev --setra 256 $(cat " + base + "/loop)");
        Rig.Loop = Trimmed(ReadWholeFile(Rig.Windows("loop")));
        if (Rig.Loop.empty()) return;
        // The first free letter: ln refuses a taken one, so two runs never share it.
        for (char letter = 'k'; letter <= 'y' && !Rig.Letter; ++letter) {
            RunUnixCommand("ln -s " + Rig.Loop + " $WINEPREFIX/dosdevices/" + letter + ":: && touch " + base +
                           "/letter-" + letter);
            if (Exists(Rig.Windows(std::string("letter-") + letter))) Rig.Letter = char(letter - 'a' + 'A');
        }
        Rig.Ready = Rig.Letter != 0;
    }
    static void TearDownTestSuite() {
        const std::string& base = Rig.Unix;
        if (Rig.Letter)
            RunUnixCommand("rm -f $WINEPREFIX/dosdevices/" + std::string(1, char(Rig.Letter - 'A' + 'a')) + "::");
        // A device still open by a program that is ending may need a second detach.
        if (!Rig.Loop.empty())
            RunUnixCommand("for i in 1 2 3 4 5 6 7 8 9 10; do losetup -d " + Rig.Loop +
                               " 2>/dev/null || true; losetup -nO BACK-FILE " + Rig.Loop + " 2>/dev/null | grep -q " +
                               base + " || break; sleep 0.2; done",
                           20000);
        RunUnixCommand("umount " + base + "/mnt 2>/dev/null; kill $(cat " + base + "/rig.pid) 2>/dev/null; rm -rf " +
                       base + " " + base + "-able");
    }
    void SetUp() override {
        if (!Rig.Ready) GTEST_SKIP() << "needs root, loop devices and FUSE (python3-fusepy)";
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));
        SampleLogOptions options;
        options.RecordCount = 1000;
        ASSERT_TRUE(WriteSampleLog(Rig.Windows("logs/sample.bin"), options));
    }
    void TearDown() override { DeleteConfigKey(); }

    // The File menu opened with the keys, then its item n (from 0) chosen:
    // Открыть, three saves, the comparison, "Проверить диск...", "Остановить проверку".
    static void FileMenuItem(int n) {
        SendRealInput("key F10");
        SendRealInput("key Down");
        std::string keys;
        for (int i = 0; i < n; ++i) keys += " Down";
        SendRealInput("key" + keys + " Return");
    }
    static constexpr int ScanDiskItem = 5, StopOrContinueItem = 6;

    // The scan dialog of the program, opened from its menu.
    static HWND OpenScanDialog(TProgramRun& run, HWND main) {
        SetForegroundWindow(main);
        FileMenuItem(ScanDiskItem);
        return run.WaitForWindow(ScanDialogCaption, false, 20000);
    }

    // The disk chosen in the dialog by a click, the log typed, then Enter.
    static void StartScanOf(HWND dialog, const std::string& device, const std::string& log) {
        const HWND list = GetDlgItem(dialog, IDC_SCAN_DISKS);
        const int item = ItemOf(device);
        ASSERT_GE(item, 0) << "no " << device << " in the list";
        ASSERT_LT(item, int(SendMessageA(list, LB_GETCOUNT, 0, 0)));
        ClickItem(list, item);
        ASSERT_TRUE(WaitUntil([&] { return int(SendMessageA(list, LB_GETCURSEL, 0, 0)) == item; }));
        TypeInto(GetDlgItem(dialog, IDC_SCAN_LOG), log);
        ASSERT_TRUE(WaitUntil([&] { return DialogItemText(dialog, IDC_SCAN_LOG) == log; }))
            << DialogItemText(dialog, IDC_SCAN_LOG);
        SendRealInput("key Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stayed";
    }

    // The window follows the log as the scan writes it: the caption says it
    // grows, and the total (the blocks the map shows) rises while it runs;
    // no message box comes.
    static void CheckMapFillsWhileItRuns(TProgramRun& run, HWND main) {
        ASSERT_TRUE(WaitUntil([&] { return WindowText(main).find("идёт запись") != std::string::npos; }, 20000))
            << WindowText(main);
        const long long first = std::atoll(DialogItemText(main, IDC_TOTAL).c_str());
        EXPECT_TRUE(WaitUntil([&] { return std::atoll(DialogItemText(main, IDC_TOTAL).c_str()) > first; }, 20000))
            << "the total stayed at " << first;
        EXPECT_EQ(run.WaitForWindow("Ошибка", false, 0), nullptr) << "a message box while the log grows";
    }

    static std::string HeaderText(HWND main) { return DialogItemText(main, IDC_HEADER_EDIT); }
};

TEST_F(ScanDialogTest, StartedStoppedAndContinuedTheLogHoldsEveryBlockOnceAndIsShown) {
    TProgramRun run({Rig.Windows("logs/sample.bin")});
    const HWND main = run.WaitForWindow(MainCaptionEnd, true, 30000);
    ASSERT_TRUE(main);
    const HWND dialog = OpenScanDialog(run, main);
    ASSERT_TRUE(dialog) << "no scan dialog";
    // What it proposes: the block, the whole disk, a log under ZELK in the documents.
    EXPECT_EQ(DialogItemText(dialog, IDC_SCAN_BLOCK), "256");
    EXPECT_EQ(DialogItemText(dialog, IDC_SCAN_FROM), "");
    EXPECT_EQ(DialogItemText(dialog, IDC_SCAN_TO), "");
    EXPECT_NE(DialogItemText(dialog, IDC_SCAN_LOG).find("\\ZELK\\"), std::string::npos);

    const std::string log = Rig.Windows("logs/scan.bin");
    ASSERT_NO_FATAL_FAILURE(StartScanOf(dialog, Rig.Device(), log));
    ASSERT_TRUE(WaitUntil([&] { return RecordsOf(log).size() >= 1; }, 20000)) << "the scan wrote no record";
    ASSERT_NO_FATAL_FAILURE(CheckMapFillsWhileItRuns(run, main));

    // Stopped as by Ctrl+C: the window shows the log marked "Прервана".
    // Once the scanner has gone the window says so: its caption no longer
    // tells of a log being written.
    FileMenuItem(StopOrContinueItem);
    ASSERT_TRUE(WaitUntil([&] { return HeaderText(main).find("Прервана: да") != std::string::npos; }, 30000))
        << HeaderText(main);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(main).find("идёт запись") == std::string::npos; }, 10000))
        << WindowText(main);
    EXPECT_NE(WindowText(main).find("scan.bin"), std::string::npos) << WindowText(main);
    const size_t stoppedAt = RecordsOf(log).size();
    EXPECT_GT(stoppedAt, 0u);
    EXPECT_LT(stoppedAt, size_t(RigBlocks)) << "the stop came after the end";
    ExpectBlocksInOrder(RecordsOf(log), stoppedAt);

    // Continued: the same item resumes the same log; a close meanwhile asks first.
    FileMenuItem(StopOrContinueItem);
    ASSERT_TRUE(WaitUntil([&] { return RecordsOf(log).size() > stoppedAt; }, 20000)) << "the scan did not continue";
    ASSERT_NO_FATAL_FAILURE(CheckMapFillsWhileItRuns(run, main));
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND ask = run.WaitForWindow(ScanDialogCaption, false, 10000);
    ASSERT_TRUE(ask) << "the close did not ask about the running scan";
    EXPECT_NE(MessageBoxText(ask).find("Проверка диска ещё идёт. Остановить её?"), std::string::npos);
    PressButton(ask, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(ask); }));
    EXPECT_TRUE(IsWindow(main)) << "Отмена closed the window";

    // At the end the window shows the whole log, no longer "Прервана".
    ASSERT_TRUE(WaitUntil(
        [&] {
            return RecordsOf(log).size() == size_t(RigBlocks) &&
                   HeaderText(main).find("Нечитаемых блоков: 0") != std::string::npos &&
                   HeaderText(main).find("Прервана") == std::string::npos &&
                   WindowText(main).find("идёт запись") == std::string::npos;
        },
        60000))
        << HeaderText(main);
    ExpectBlocksInOrder(RecordsOf(log), RigBlocks);
    ASSERT_TRUE(WaitForCounted(main));
    EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(RigBlocks));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

// The dialog's refusal of a wrong field: its box, then the dialog as it was.
void ExpectRefusal(TProgramRun& run, HWND dialog, const std::string& message) {
    SendRealInput("key Return");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND window : VisibleWindowsOf(run.ProcessId()))
            if (window != dialog && WindowText(window) == ScanDialogCaption) box = window;
        return box != nullptr;
    })) << "no refusal of: "
        << message;
    EXPECT_NE(MessageBoxText(box).find(message), std::string::npos) << MessageBoxText(box);
    PressButton(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(ScanDialogTest, WrongFieldsAreRefusedAndADiskThatCannotBeReadEndsInTheScannersMessage) {
    TProgramRun run({Rig.Windows("logs/sample.bin")});
    const HWND main = run.WaitForWindow(MainCaptionEnd, true, 30000);
    ASSERT_TRUE(main);
    const HWND dialog = OpenScanDialog(run, main);
    ASSERT_TRUE(dialog);
    // Each wrong in turn, then set right again (the range's start stays 20 for the end's case).
    const struct {
        int Field;
        const char *Typed, *Message, *Right;
    } wrong[] = {
        {IDC_SCAN_BLOCK, "0", "Блок — целое число секторов от 1 до 16384.", "256"},
        {IDC_SCAN_FROM, "abc", "«abc» — не номер сектора.", "20"},
        {IDC_SCAN_TO, "10", "Конец диапазона (10) должен быть больше его начала (20).", ""},
    };
    for (const auto& field : wrong) {
        TypeInto(GetDlgItem(dialog, field.Field), field.Typed);
        ASSERT_NO_FATAL_FAILURE(ExpectRefusal(run, dialog, field.Message));
        TypeInto(GetDlgItem(dialog, field.Field), field.Right);
    }
    TypeInto(GetDlgItem(dialog, IDC_SCAN_FROM), "");
    // An existing file is never the new log.
    TypeInto(GetDlgItem(dialog, IDC_SCAN_LOG), Rig.Windows("logs/sample.bin"));
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(run, dialog, "уже есть"));

    const std::string log = Rig.Windows("logs/unreadable.bin");
    // Wine's disk driver answers queries only: \\.\PhysicalDrive0 lists, but cannot be read.
    ASSERT_NO_FATAL_FAILURE(StartScanOf(dialog, "\\\\.\\PhysicalDrive0", log));
    HWND box = run.WaitForWindow("Ошибка", false, 30000);
    ASSERT_TRUE(box) << "no message";
    const std::string text = MessageBoxText(box);
    EXPECT_NE(text.find("Проверка диска \\\\.\\PhysicalDrive0 не удалась:"), std::string::npos) << text;
    EXPECT_NE(text.find("Не удалось открыть диск \"\\\\.\\PhysicalDrive0\""), std::string::npos) << text;
    EXPECT_NE(text.find(SystemMessage(1)), std::string::npos) << text;
    PressButton(box, IDOK);
    EXPECT_FALSE(Exists(log)) << "a log was left";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
}

}  // namespace
