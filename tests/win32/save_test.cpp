// Files written whole or not at all, and long work behind the progress
// dialog: finished, cancelled with "Отмена", or failed on the worker.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "atomic_file.h"
#include "progress_dialog.h"
#include "code_page_text.h"
#include "exe_driver.h"
#include "modal_steps.h"
#include "resource_ids.h"
#include "test_support.h"

namespace {

// Binary mode keeps line ends as they are, so sizes and bytes compare exactly. A path that cannot
// be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::wstring Wide(const std::string& path) { return WideFrom(path, CP_ACP); }

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNothingElse) {
    TTempDir dir;
    const std::string target = dir.File("report.html");
    WriteFileAtomically(Wide(target), "first");
    EXPECT_EQ(ReadWholeFile(target), "first");
    // 3 << 20 is 3,145,728 bytes, against the five of "first"; the size check below would notice a
    // leftover or a cut.
    WriteFileAtomically(Wide(target), std::string(3 << 20, 'x'));  // an existing file replaced
    EXPECT_EQ(ReadWholeFile(target).size(), size_t(3 << 20));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"report.html"});
}

TEST(AtomicFile, AnAbandonedOrFailedFileLeavesTheTargetAsItWas) {
    TTempDir dir;
    const std::string target = dir.File("list.txt");
    WriteFileAtomically(Wide(target), "old");
    {
        // The inner scope destroys the object before the checks, so they see the folder after its
        // clean-up.
        TAtomicFile file(Wide(target));
        file.Write("half of the new");
    }  // cancelled: never committed
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"list.txt"});

    // A folder in the target's place cannot be replaced by a file.
    CreateDirectoryA(dir.File("folder").c_str(), nullptr);
    // Reaching ADD_FAILURE means nothing was thrown; an exception of another type is not caught
    // here and fails the test by itself.
    try {
        WriteFileAtomically(Wide(dir.File("folder")), "bytes");
        ADD_FAILURE() << "a folder was replaced";
    } catch (const TSaveError& error) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // system's own text follows the line break and is left out of the comparison.
        EXPECT_EQ(error.Message.rfind(L"Не удалось записать файл \"" + Wide(dir.File("folder")) + L"\":\n", 0), 0u);
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"folder", "list.txt"}));

    // No folder to write the temporary file in: the message at once.
    try {
        // The constructor alone must throw: nothing is written or committed in this block.
        TAtomicFile file(Wide(dir.File("absent\\x.png")));
        ADD_FAILURE() << "a file in a missing folder";
    } catch (const TSaveError& error) {
        const std::wstring system = WideFrom(SystemMessage(ERROR_PATH_NOT_FOUND), CP_ACP);
        EXPECT_NE(error.Message.find(system), std::wstring::npos);
    }
}

// The progress dialog of this thread, once it is up.
HWND ProgressDialog() { return ThreadWindowWithControl(IDC_PROGRESS_BAR); }

// The program registers the common controls at start, the progress bar's among them.
class BackgroundJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitCommonControls(); }
};

TEST_F(BackgroundJobTest, FinishesOnItsWorkerAndShowsItsSteps) {
    // Plain variables suffice, although the worker writes them: they are read only after
    // RunWithProgress has returned, and it returns after the worker is done.
    std::thread::id worker;
    bool running = false;
    const bool finished = RunWithProgress(nullptr, L"Проверка", [&](const TStepProgress& progress) {
        worker = std::this_thread::get_id();
        running = BackgroundJobRunning();
        for (int step = 0; step < 3; ++step) progress(step, 3);
    });
    EXPECT_TRUE(finished);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(running);
    EXPECT_FALSE(BackgroundJobRunning());
}

TEST_F(BackgroundJobTest, CancelStopsTheWorkerAtItsNextStepAndWaitsForIt) {
    // Both threads use these while the job runs, so they are atomic. finished starts as true, so
    // the final EXPECT_FALSE proves that the call returned false.
    std::atomic<int> steps{0};
    std::atomic<bool> ended{false};
    bool finished = true;
    RunWithSteps(
        [&] {
            finished = RunWithProgress(nullptr, L"Долгая работа", [&](const TStepProgress& progress) {
                // The loop below has no exit of its own, so only an exception out of progress can
                // end it. The destructor then sets the flag during unwinding, which shows that the
                // worker's locals were destroyed too.
                struct TEnd {
                    std::atomic<bool>& Ended;
                    ~TEnd() { Ended = true; }
                } end{ended};
                for (;; ++steps) {
                    progress(steps, 1000000);
                    Sleep(20);
                }
            });
        },
        {{"Отмена pressed", [] {
              // Returning false keeps the step waiting until the dialog is up.
              const HWND dialog = ProgressDialog();
              if (!dialog) return false;
              EXPECT_EQ(DialogItemText(dialog, IDC_PROGRESS_TEXT), "Долгая работа");
              ClickButton(GetDlgItem(dialog, IDCANCEL));
              return true;
          }}});
    EXPECT_FALSE(finished);
    EXPECT_TRUE(ended) << "the worker ended before the call returned";
    EXPECT_GT(steps.load(), 0);
}

// An exception that escapes a thread's function ends the process, so the error has to be carried
// over and thrown again by the call itself.
TEST_F(BackgroundJobTest, AFailureOnTheWorkerIsRaisedOnTheCallersThread) {
    EXPECT_THROW(
        RunWithProgress(nullptr, L"Сбой", [](const TStepProgress&) { throw std::runtime_error("нет места на диске"); }),
        std::runtime_error);
    EXPECT_FALSE(BackgroundJobRunning());
}

}  // namespace
