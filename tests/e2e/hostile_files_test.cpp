// Damaged files and awkward paths given to the real program: each gives its
// exact message or is shown, and no file is ever changed by being opened.
#include "hostile_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "code_page_text.h"
#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "reg.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"
#include "settings_store.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
constexpr int OpenDialogFileNameId = 1148;  // the file name box of the system's open dialog

// Waits, boundedly, until window is gone or hidden.
bool Closes(HWND window) {
    const DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start > 10000) return false;
        Sleep(10);
    }
    return true;
}

class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document before the main window
    }
    void TearDown() override { DeleteConfigKey(); }

    // The main window shows the log at path; then it is closed.
    // The caption of a log shown being written, in the ANSI code page as WindowText reads it.
    static std::string GrowingCaptionOf(const std::string& path, int32_t records) {
        return NarrowFrom(GrowingCaption(WideFrom(path, CP_ACP), records), CP_ACP);
    }

    void ExpectShown(TProgramRun& run, const std::string& path, int32_t records) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main) << "no main window";
        EXPECT_TRUE(WaitForCounted(main));
        EXPECT_EQ(WindowText(main), MainWindowCaption(path));
        EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(records));
        PostMessageA(main, WM_CLOSE, 0, 0);
    }

    // Everything the main window shows of the open log.
    static std::vector<std::string> ShownLog(HWND main) {
        std::vector<std::string> shown = {WindowText(main), DialogItemText(main, IDC_HEADER_EDIT),
                                          DialogItemText(main, IDC_TOTAL)};
        for (int id : {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3, IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6})
            shown.push_back(DialogItemText(main, id));
        return shown;
    }

    // bytes as the file at a wide path: written under a plain name, then moved there.
    void WriteFileAt(const std::wstring& path, const std::vector<uint8_t>& bytes) {
        const std::string written = dir_.File("written.bin");
        WriteFileBytes(written, bytes);
        ASSERT_TRUE(MoveFileW(WideFrom(written, CP_ACP).c_str(), path.c_str()));
    }

    // A sample log of records records under a plain name in the temporary folder.
    static std::vector<uint8_t> SampleLogBytes(int32_t records) {
        SampleLogOptions options;
        options.RecordCount = records;
        return MakeSampleLog(options);
    }

    std::string WriteSampleLog(const char* name, int32_t records) {
        const std::string path = dir_.File(name);
        WriteFileBytes(path, SampleLogBytes(records));
        return path;
    }

    // The open command of main, with path typed into the system's open dialog.
    static void OpenThroughTheDialog(TProgramRun& run, HWND main, const std::wstring& path) {
        PostMessageA(main, WM_COMMAND, CMD_OPEN, 0);
        HWND dialog = run.WaitForWindow("Открыть журнал");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(SetDlgItemTextW(dialog, OpenDialogFileNameId, path.c_str()));
        PressButton(dialog, IDOK);
    }

    TTempDir dir_;
};

TEST_F(HostileFilesTest, AtStartUpEachGivesItsMessageAndNoFileChanges) {
    for (const THostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.What);
        const std::string path = dir_.File(file.Name);
        file.Make(dir_.Path(), path);
        const TFileState before = StateOf(path);
        {
            std::unique_ptr<THeldForWriting> writer;
            if (file.HeldForWriting) writer = std::make_unique<THeldForWriting>(path);
            const TOutcome outcome = ExpectedOutcome(file, path);
            TProgramRun run({path});
            if (outcome == TOutcome::Shown) {
                ExpectShown(run, path, file.Records);
            } else if (outcome == TOutcome::ShownGrowing) {
                HWND main = run.WaitForWindow(GrowingCaptionOf(path, file.Records), true);
                ASSERT_TRUE(main) << "not shown growing";
                EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(file.Records));
                PostMessageA(main, WM_CLOSE, 0, 0);
            } else {
                HWND box = run.WaitForWindow(ProgramTitle);
                ASSERT_TRUE(box) << "no error box";
                EXPECT_EQ(MessageBoxText(box), ExpectedMessage(outcome, path));
                PressButton(box, IDOK);
            }
            EXPECT_EQ(run.WaitForExit(), 0u);
        }
        EXPECT_TRUE(StateOf(path) == before) << "the file changed";
        RemoveHostileFile(dir_.Path(), file);
    }
}

// The open dialog returns only existing files: a folder or a missing path
// never reaches the program through it. Nor does a path beyond MAX_PATH:
// Wine's dialog itself overruns a buffer on one and crashes.
TEST_F(HostileFilesTest, ThroughTheOpenCommandEachGivesItsMessageAndThePreviousLogStaysShown) {
    const std::string first = dir_.File("first.bin");
    SampleLogOptions options;
    options.RecordCount = 4321;
    WriteFileBytes(first, MakeSampleLog(options));
    std::vector<THostileFile> files = HostileFiles();
    std::vector<TFileState> before;
    for (const THostileFile& file : files) {
        file.Make(dir_.Path(), dir_.File(file.Name));
        before.push_back(StateOf(dir_.File(file.Name)));
    }

    TProgramRun run({first});
    HWND main = run.WaitForWindow(MainCaptionEnd, true);
    EXPECT_TRUE(WaitForCounted(main));
    ASSERT_TRUE(main);
    for (const THostileFile& file : files) {
        const std::string path = dir_.File(file.Name);
        if (!file.IsFile || path.size() >= MAX_PATH) continue;
        SCOPED_TRACE(file.What);
        const std::vector<std::string> previous = ShownLog(main);
        std::unique_ptr<THeldForWriting> writer;
        if (file.HeldForWriting) writer = std::make_unique<THeldForWriting>(path);
        const TOutcome outcome = ExpectedOutcome(file, path);

        PostMessageA(main, WM_COMMAND, CMD_OPEN, 0);
        HWND dialog = run.WaitForWindow("Открыть журнал");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(SetDlgItemTextA(dialog, OpenDialogFileNameId, path.c_str()));
        PressButton(dialog, IDOK);
        if (outcome == TOutcome::Shown || outcome == TOutcome::ShownGrowing) {
            const std::string caption =
                outcome == TOutcome::Shown ? MainWindowCaption(path) : GrowingCaptionOf(path, file.Records);
            ASSERT_TRUE(run.WaitForWindow(caption)) << "the new log is not shown";
            EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(file.Records));
            continue;
        }
        HWND box = run.WaitForWindow("Ошибка");
        ASSERT_TRUE(box) << "no error box";
        EXPECT_EQ(MessageBoxText(box), ExpectedMessage(outcome, path));
        PressButton(box, IDOK);
        ASSERT_TRUE(Closes(box)) << "the box stayed";
        EXPECT_EQ(ShownLog(main), previous) << "the previous log is no longer fully shown";
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(StateOf(dir_.File(files[i].Name)) == before[i]) << files[i].What << ": the file changed";
        RemoveHostileFile(dir_.Path(), files[i]);
    }
}

TEST_F(HostileFilesTest, AtStartUpACyrillicPathChosenInTheOpenDialogIsShown) {
    const std::string folder = dir_.File("Архив журналов");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string path = folder + "\\проверка ёмкости.bin";
    SampleLogOptions options;
    options.RecordCount = 123;
    WriteFileBytes(path, MakeSampleLog(options));
    const TFileState before = StateOf(path);

    TProgramRun run;
    HWND dialog = run.WaitForWindow("Открыть журнал");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(SetDlgItemTextA(dialog, OpenDialogFileNameId, path.c_str()));
    PressButton(dialog, IDOK);
    ExpectShown(run, path, 123);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_TRUE(StateOf(path) == before);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
}

// A name no ANSI code page holds (Greek and Chinese on a Russian system)
// opens by every road: the command line, the open dialog and the recent
// logs, which keep it whole in the registry.
TEST_F(HostileFilesTest, ALogNamedOutsideTheAnsiCodePageOpensByEveryRoad) {
    const std::wstring folder = WideFrom(dir_.Path(), CP_ACP) + L"\\Δίσκοι 磁盘";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\σάρωση.bin";
    WriteFileAt(path, SampleLogBytes(321));
    const std::string other = WriteSampleLog("other.bin", 45);
    const auto shownTotal = [](TProgramRun& run) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        return main && WaitForCounted(main) ? DialogItemText(main, IDC_TOTAL) : std::string("no main window");
    };

    {
        TProgramRun run(std::vector<std::wstring>{path});
        EXPECT_EQ(shownTotal(run), "321") << "from the command line";
        PostMessageA(run.WaitForWindow(MainCaptionEnd, true), WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    {
        TProgramRun run({other});
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main);
        OpenThroughTheDialog(run, main, path);
        EXPECT_TRUE(WaitUntil([&] { return DialogItemText(main, IDC_TOTAL) == "321"; })) << "from the open dialog";
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    {
        // Newest first: the Greek one, kept whole in the registry's UTF-16.
        TScopedKey recent(OpenKeyForReading(HKEY_CURRENT_USER, (std::string(ConfigKeyPath) + "\\Recent").c_str()));
        std::string stored;
        ASSERT_TRUE(QueryString(recent.get(), "1", stored));
        EXPECT_EQ(WideFrom(stored, CP_UTF8), path);
    }
    TProgramRun run({other});
    HWND main = run.WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);
    PostMessageA(main, WM_COMMAND, CMD_RECENT_FIRST + 1, 0);
    EXPECT_TRUE(WaitUntil([&] { return DialogItemText(main, IDC_TOTAL) == "321"; })) << "from the recent logs";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

// The same kind of name shows whole wherever the program shows it: read in
// UTF-16, the caption after an open from the command line, the open dialog
// and the recent logs, and the box of an open of such a name that fails, at
// start-up and in the running program (where the open log stays shown).
TEST_F(HostileFilesTest, ANameOutsideTheAnsiCodePageShowsWholeInTheCaptionAndTheErrorBoxes) {
    const std::wstring folder = WideFrom(dir_.Path(), CP_ACP) + L"\\Проверки Ω";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\Δίσκος 日本.bin";
    const std::wstring tooSmall = folder + L"\\Δίσκος 日本 (мал).bin";
    const std::wstring corrupt = folder + L"\\Δίσκος 日本 (повреждён).bin";
    WriteFileAt(path, SampleLogBytes(321));
    WriteFileAt(tooSmall, {1, 0, 0});
    WriteFileAt(corrupt, std::vector<uint8_t>(64, 0x7f));
    const std::string other = WriteSampleLog("other.bin", 45);
    const std::wstring caption = MainWindowCaption(path);
    const struct {
        std::wstring Path, Message;
    } failures[] = {
        {tooSmall, L"Файл \"" + tooSmall + L"\" слишком мал"},
        {corrupt, L"Файл \"" + corrupt +
                      L"\" повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой"},
    };

    {
        TProgramRun run(std::vector<std::wstring>{path});
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main);
        EXPECT_TRUE(WaitForCounted(main));
        EXPECT_EQ(WideWindowText(main), caption) << "from the command line";
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    for (const auto& failure : failures) {
        TProgramRun run(std::vector<std::wstring>{failure.Path});
        HWND box = run.WaitForWindow(ProgramTitle);
        ASSERT_TRUE(box) << "no error box at start-up";
        EXPECT_EQ(WideMessageBoxText(box), failure.Message);
        PressButton(box, IDOK);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    {
        TProgramRun run({other});
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main);
        OpenThroughTheDialog(run, main, path);
        EXPECT_TRUE(WaitUntil([&] { return WideWindowText(main) == caption; })) << "from the open dialog";
        EXPECT_TRUE(WaitForCounted(main));
        for (const auto& failure : failures) {
            OpenThroughTheDialog(run, main, failure.Path);
            HWND box = run.WaitForWindow("Ошибка");
            ASSERT_TRUE(box) << "no error box";
            EXPECT_EQ(WideMessageBoxText(box), failure.Message);
            PressButton(box, IDOK);
            ASSERT_TRUE(Closes(box));
            EXPECT_EQ(WideWindowText(main), caption) << "the open log stays shown";
        }
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
    TProgramRun run({other});
    HWND main = run.WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);
    PostMessageA(main, WM_COMMAND, CMD_RECENT_FIRST + 1, 0);
    EXPECT_TRUE(WaitUntil([&] { return WideWindowText(main) == caption; })) << "from the recent logs";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
    for (const std::wstring& file : {path, tooSmall, corrupt}) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
