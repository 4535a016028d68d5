// The terms document at a first start and the two information dialogs
// opened from the running program, as a user meets them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exe_driver.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;
const char* const TermsCaption = "Антилицензия";
const char* const AboutCaption = "О программе";
const std::string TermsTitle = "Антилицензия на «Просмотр логов ZELK», редакция 1.3";

struct TMainSearch {
    DWORD ProcessId;
    HWND Found;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TMainSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->ProcessId || !EndsWith(WindowText(window), MainCaptionEnd)) return TRUE;
    search->Found = window;
    return FALSE;
}

// The main window of the process, visible or not.
HWND MainWindowOf(DWORD processId) {
    TMainSearch search = {processId, nullptr};
    EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

class InformationDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();  // a first start
        path_ = dir_.File("sample.bin");
        SampleLogOptions options;
        options.RecordCount = 5000;
        ASSERT_TRUE(WriteSampleLog(path_, options));
    }
    void TearDown() override { DeleteConfigKey(); }

    std::unique_ptr<TProgramRun> Start() { return std::make_unique<TProgramRun>(std::vector<std::string>{path_}); }

    // Closes the main window by its Exit command and expects a clean end.
    static void Exit(TProgramRun& run, HWND main) {
        PostMessageA(main, WM_COMMAND, CMD_EXIT, 0);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }

    // A click on the block map gives the main window the keyboard, then the keys follow.
    static void Keys(HWND main, const std::string& keys) {
        const POINT p = ScreenPoint(GetDlgItem(main, IDC_BLOCK_VIEW), 3, 3);
        SendRealInput("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1 sleep 0.2 key " +
                      keys);
    }

    TTempDir dir_;
    std::string path_;
};

TEST_F(InformationDialogsTest, FirstStartShowsTheTermsBeforeTheMainWindowAndTheSecondDoesNot) {
    {
        auto run = Start();
        HWND terms = run->WaitForWindow(TermsCaption);
        ASSERT_TRUE(terms) << "no terms document at the first start";
        EXPECT_EQ(ClassName(terms), TERMS_DIALOG_CLASS);
        EXPECT_EQ(DialogItemText(terms, IDC_TERMS_TEXT).substr(0, TermsTitle.size()), TermsTitle);
        EXPECT_EQ(VisibleWindowsOf(run->ProcessId()).size(), 1u) << "a window beside the terms";
        HWND hidden = MainWindowOf(run->ProcessId());
        ASSERT_TRUE(hidden) << "the main window is made before the terms are shown";
        EXPECT_FALSE(IsWindowVisible(hidden));

        PressButton(terms, IDOK);
        HWND main = run->WaitForWindow(MainCaptionEnd, true);
        ASSERT_TRUE(main) << "closing the terms lets the main window appear";
        EXPECT_EQ(main, hidden);
        EXPECT_FALSE(IsWindow(terms));
        Exit(*run, main);
    }
    auto run = Start();
    HWND main = run->WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main) << "the second start goes straight to the main window";
    EXPECT_EQ(VisibleWindowsOf(run->ProcessId()).size(), 1u);
    Exit(*run, main);
}

TEST_F(InformationDialogsTest, HelpMenuOpensTheTermsAndAltF1TheAboutBox) {
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));
    auto run = Start();
    HWND main = run->WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);

    // The menu by keyboard: F10 to "Файл", Right twice to "Помощь", down to its first item, "Антилицензия".
    Keys(main, "--delay 200 F10 Right Right Down Return");
    HWND terms = run->WaitForWindow(TermsCaption);
    ASSERT_TRUE(terms) << "the Help menu's first item shows no terms";
    EXPECT_EQ(GetWindow(terms, GW_OWNER), main);
    EXPECT_EQ(DialogItemText(terms, IDC_TERMS_TEXT).substr(0, TermsTitle.size()), TermsTitle);
    PressButton(terms, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(terms); }));

    Keys(main, "alt+F1");
    HWND about = run->WaitForWindow(AboutCaption);
    ASSERT_TRUE(about) << "Alt+F1 shows no about box";
    EXPECT_EQ(ClassName(about), DIALOG_CLASS);
    EXPECT_EQ(GetWindow(about, GW_OWNER), main);
    EXPECT_EQ(DialogItemText(about, IDC_ABOUT_TITLE), ProgramTitle);
    EXPECT_EQ(DialogItemText(about, IDC_ABOUT_VERSION), ProgramVersion);
    SendRealInput("key Escape");
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); })) << "Esc does not close the about box";
    EXPECT_TRUE(IsWindowVisible(main));
    Exit(*run, main);
}

// Windows looks beside the exe first for a DLL loaded by its bare name; Wine
// does too for one whose native form it is told to prefer. A program started
// by a Wine process takes no WINEDLLOVERRIDES from it, so the copy's name is
// told so in the prefix's per-program settings.
TEST_F(InformationDialogsTest, TheTermsComeFromTheSystemsRichEditNotFromADllBesideTheProgram) {
    const char* const copyName = "vararuvido-beside-a-dll.exe";
    const std::string overrides = std::string("Software\\Wine\\AppDefaults\\") + copyName + "\\DllOverrides";
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char nativeFirst[] = "native,builtin";
    RegSetValueExA(key, "riched32", 0, REG_SZ, reinterpret_cast<const BYTE*>(nativeFirst), sizeof nativeFirst);
    RegCloseKey(key);
    struct TOverridesGone {
        std::string Key;
        ~TOverridesGone() { RegDeleteTreeA(HKEY_CURRENT_USER, Key.c_str()); }
    } overridesGone{std::string("Software\\Wine\\AppDefaults\\") + copyName};

    TTempDir folder;
    const std::string program = folder.File(copyName);
    ASSERT_TRUE(CopyFileA(WindowsPath(ProgramPath()).c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(WindowsPath(FAKE_RICHED32_DLL).c_str(), folder.File("riched32.dll").c_str(), FALSE));
    // ProgramPath() reads the C runtime's copy of the environment.
    const std::string realProgram = ProgramPath();
    _putenv_s("VARARUVIDO_EXE", program.c_str());
    auto run = Start();
    _putenv_s("VARARUVIDO_EXE", realProgram.c_str());
    HWND terms = run->WaitForWindow(TermsCaption);
    ASSERT_TRUE(terms) << "no terms document at the first start";
    EXPECT_EQ(DialogItemText(terms, IDC_TERMS_TEXT).substr(0, TermsTitle.size()), TermsTitle);
    EXPECT_EQ(GetFileAttributesA(folder.File("riched32.loaded").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the DLL beside the program was loaded";
    PressButton(terms, IDOK);
    HWND main = run->WaitForWindow(MainCaptionEnd, true);
    ASSERT_TRUE(main);
    Exit(*run, main);
}

}  // namespace
