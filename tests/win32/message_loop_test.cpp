// The main window run by the real message loop, driven from a timer.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "category_resources.h"
#include "errors.h"
#include "deferred_exception.h"
#include "message_loop.h"
#include "open_log.h"
#include "program_info.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "test_support.h"
#include "settings_store.h"
#include "viewer_values.h"

namespace {

// Steps run one per timer tick inside the loop under test.
std::vector<std::function<void()>> Steps;
// Steps and NextStep are globals because a timer procedure gets no pointer of the caller's. Run
// sets both before each loop.
size_t NextStep;

void CALLBACK RunNextStep(HWND, UINT, UINT_PTR timer, DWORD) {
    // Looked up on every tick, since Run clears MainWindow and the loop creates the window itself.
    // Once no window is found the old handle stays, so a test can ask afterwards whether it still
    // exists.
    if (HWND found = MainWindowOfThisThread()) MainWindow = found;  // the loop made it
    if (NextStep < Steps.size()) {
        // The index moves on before the step is called, so a step that throws or pumps messages is
        // not run twice.
        Steps[NextStep++]();
    } else {
        KillTimer(nullptr, timer);
        ADD_FAILURE() << "the window outlived its steps";
        // Destroys the window so that a script that forgot to close it fails instead of hanging.
        if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
    }
}

class MessageLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterWindowClassesOnce(); }
    void SetUp() override {
        // Starting without the key lets a test tell from the presence of a value whether this run
        // saved the settings.
        DeleteConfigKey();
        records_ = {{100, 1000}, {200, 20000}, {300, 600000}};
        OpenLog.Log.FileName = "C:\\logs\\scan1.bin";
        OpenLog.Log.HeaderText = "Диск 1";
        // Points into records_, which must therefore not grow or go away while the log is in use;
        // TearDown takes the pointer back first.
        OpenLog.Log.Records = records_.data();
        OpenLog.Log.RecordCount = int32_t(records_.size());
        LoadSharedResources();
    }
    void TearDown() override {
        FreeSharedResources();
        OpenLog.Log.Records = nullptr;
        OpenLog.Log.RecordCount = 0;
        DeleteConfigKey();
    }

    void Run(std::vector<std::function<void()>> steps) {
        Steps = std::move(steps);
        NextStep = 0;
        // A timer without a window is delivered by the thread's message loop, so it can be set
        // before the main window exists and no step runs until RunMessageLoop dispatches messages.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunNextStep);
        TMainWindowStart start = StartFromTestValues();
        MainWindow = nullptr;
        RunMessageLoop(start);
        KillTimer(nullptr, timer);
    }

    std::vector<TScanRecord> records_;
};

std::string ItemText(int id) {
    char text[256] = {};
    GetDlgItemTextA(MainWindow, id, text, sizeof text);
    return text;
}

TEST_F(MessageLoopTest, ShowsTheLogAndEndsWhenTheCloseBoxIsUsed) {
    bool visible = false, escapeKept = false;
    std::string caption, total, slowest;
    Run({
        [&] {
            visible = IsWindowVisible(MainWindow);
            char text[256] = {};
            GetWindowTextA(MainWindow, text, sizeof text);
            caption = text;
            total = ItemText(IDC_TOTAL);
            slowest = ItemText(IDC_COUNT_6);
            // Esc is not turned into IDCANCEL: only accelerator keystrokes meet the dialog manager.
            PostMessageA(GetFocus() ? GetFocus() : MainWindow, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        },
        [&] {
            escapeKept = IsWindow(MainWindow);
            PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        },
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(caption, std::string("scan1.bin - ") + ProgramTitle);
    EXPECT_EQ(total, "3");
    // Of the times 1000, 20000 and 600000 only the last falls into the sixth category.
    EXPECT_EQ(slowest, "1");
    EXPECT_TRUE(escapeKept);
    EXPECT_FALSE(IsWindow(MainWindow));
    EXPECT_EQ(ReadConfigValues().count("BlockSize"), 1u) << "the settings are saved when the window goes";
}

TEST_F(MessageLoopTest, ExceptionHandedOverByAWindowProcedureLeavesTheLoop) {
    bool raised = false;
    try {
        Run({[] {
            try {
                throw Exception("сбой в окне");
            } catch (...) {
                // An exception must not unwind through the system's frames that called this
                // procedure. It is stored here, inside the handler, and comes out of
                // RunMessageLoop in the test's own code.
                DeferException();
            }
        }});
    } catch (const Exception& error) {
        raised = true;
        EXPECT_EQ(error.Message(), "сбой в окне");
    }
    EXPECT_TRUE(raised);
    EXPECT_TRUE(IsWindow(MainWindow)) << "the window was not closed through its own handling";
    EXPECT_EQ(ReadConfigValues().count("BlockSize"), 0u) << "so the settings were not saved";
    // The loop left the window standing, so the test removes it, and only after the check above,
    // because a window that goes saves the settings.
    DestroyWindow(MainWindow);
}

}  // namespace
