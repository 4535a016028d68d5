// Damaged files and awkward paths given to the real program: each gives its
// exact message or is shown, and no file is ever changed by being opened.
#include "hostile_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
constexpr int OpenDialogFileNameId = 1148;  // the file name box of the system's open dialog

class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document before the main window
    }
    void TearDown() override { DeleteConfigKey(); }

    // The main window shows the log at path; then it is closed.
    void ExpectShown(TProgramRun& run, const std::string& path, int32_t records) {
        HWND main = run.WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main) << "no main window";
        EXPECT_EQ(WindowText(main), MainWindowCaption(path));
        EXPECT_EQ(DialogItemText(main, IDC_TOTAL), std::to_string(records));
        PostMessageA(main, WM_CLOSE, 0, 0);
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

TEST_F(HostileFilesTest, AtStartUpACyrillicPathChosenInTheOpenDialogIsShown) {
    const std::string folder = dir_.File("Архив журналов");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string path = folder + "\\проверка ёмкости.bin";
    SampleLogOptions options;
    options.RecordCount = 123;
    WriteFileBytes(path, MakeSampleLog(options));
    const TFileState before = StateOf(path);

    TProgramRun run({});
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

}  // namespace
