// The real main window from dialog resource 1, with the real controls,
// driven by messages, keys through the accelerator table and its modal dialogs.
#include "main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <shlobj.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "open_log.h"
#include "terms_dialog.h"
#include "categories.h"
#include "category_resources.h"
#include "code_page_text.h"
#include "difference_view.h"
#include "exe_driver.h"
#include "latency_graph.h"
#include "latency_plot.h"
#include "latency_zones.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "picture_window.h"
#include "window_record.h"
#include "program_info.h"
#include "reg.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "shared_resources.h"
#include "strip_columns.h"
#include "test_support.h"
#include "settings_store.h"
#include "user_locale.h"
#include "vararuvido_ctls.h"
#include "viewer_values.h"
#include "frame_color.h"
#include "window_store.h"

namespace {

const std::wstring Le = L"\u2264";  // "≤"

// The window's log and settings while it exists, the test program's (its start) before.
TOpenLog& ShownLog() { return IsWindow(MainWindow) ? OpenLogOf(MainWindow) : OpenLog; }
// The choice is made afresh on every call, so the same expression names the program's Settings
// before CreateMainWindow and the window's own settings after it. Call it again after a window is
// created or destroyed instead of keeping the reference. IsWindow(nullptr) is false, which covers
// the time before the first window.
TViewerSettings& ShownSettings() { return IsWindow(MainWindow) ? SettingsOf(MainWindow) : Settings; }

// Messages of the program's own that reached a spied-on control, in order;
// a question about the view's layout changes nothing and is left out.
std::vector<UINT> ViewMessages, ScaleMessages;
// The procedures the two controls had before CreateMainWindow put the spies in front of them; the
// spies hand every message on to these. One variable for each control means one main window at a
// time, and each new window overwrites them.
WNDPROC ViewProc, ScaleProc;

// The message is noted before it is passed on, so a message that the control sends to itself while
// handling another comes after it in the list. CallWindowProcA is needed rather than a plain call,
// since the stored value may be a handle that stands for a procedure and not its address.
LRESULT CALLBACK SpyView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Standard messages such as WM_VSCROLL or WM_KEYDOWN lie below WM_USER and stay out, so an
    // empty list means that the program asked nothing of the map, not that nothing reached it.
    // ScrollTo's own VIEW_SCROLLTOROW is a message to the view too, which is why tests clear the
    // list after scrolling.
    if (message > WM_USER && message != VIEW_GETLAYOUT) ViewMessages.push_back(message);
    return CallWindowProcA(ViewProc, window, message, wParam, lParam);
}

LRESULT CALLBACK SpyScale(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message > WM_USER) ScaleMessages.push_back(message);
    return CallWindowProcA(ScaleProc, window, message, wParam, lParam);
}

// Steps run from a timer inside a modal loop: each is polled until it
// returns true, and the whole script gives up after a bounded time.
struct TModalScript {
    std::vector<std::function<bool()>> Steps;
    // Index of the step that is polled now. It equals Steps.size() once the script is finished,
    // which is what WithModalScript checks afterwards.
    size_t Next = 0;
    // One budget for the whole script, not one for each step, and a tick on which a step succeeds
    // is taken from it as well.
    int TicksLeft = 200;  // 10 s at 50 ms
};
// A timer procedure gets no pointer of the caller's, so the running script has to be reachable
// from here. WithModalScript resets it, hence scripts can't be nested.
TModalScript Script;

// The timer has no window of its own: whatever loop dispatches messages on this thread, a dialog's
// or a message box's included, calls this between two messages. Steps therefore run on the test's
// thread and need no locks. At most one step succeeds in a tick, which gives the messages it
// posted time to take effect before the next step looks.
void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
    // A finished script must leave later windows alone: without this, ticks that come before
    // KillTimer would index past the end of Steps or go on to close windows.
    if (Script.Next >= Script.Steps.size()) return;
    if (Script.TicksLeft > 0) {
        if (Script.Steps[Script.Next]()) ++Script.Next;
        --Script.TicksLeft;
        return;
    }
    // Out of time: close whatever modal window is up, tick after tick, so that
    // the test fails instead of hanging.
    if (HWND active = GetActiveWindow(); active && active != MainWindow) {
        // Both messages are posted, so this callback has returned before the modal loop starts to
        // end. WM_COMMAND with IDCANCEL serves dialogs with a cancel command, WM_CLOSE those that
        // listen to their close box; the next tick tries again if neither worked.
        PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(active, WM_CLOSE, 0, 0);
    }
}

// The active window of this thread when it is a modal window captioned caption.
HWND ActiveWindowCaptioned(const std::string& caption) {
    // GetActiveWindow sees only windows of the calling thread's message queue, so a window of
    // another program with the same caption can't be taken for the dialog. A null result tells a
    // polling step that its window is not up yet.
    HWND active = GetActiveWindow();
    return active && active != MainWindow && WindowText(active) == caption ? active : nullptr;
}

// Runs the main window inside the test process. A test sets the settings it needs, then calls Show
// or ShowFile, which fill the log and call CreateMainWindow; from there on it sends commands and
// notifications and reads the controls back. Settings and log must be in place before the window
// is created, because it takes them at its start. The window reads records_ through a raw pointer,
// so that vector must not be resized while the window lives.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterWindowClassesOnce();
        WNDCLASSEXA terms = {};
        terms.cbSize = sizeof terms;
        // Registering a class name twice in one process fails, and each suite derived from this
        // fixture runs this function again, so the class is looked up first.
        if (!GetClassInfoExA(GetModuleHandleA(nullptr), TERMS_DIALOG_CLASS, &terms)) RegisterTermsDialogClass();
    }

    void SetUp() override {
        DeleteConfigKey();
        // With FirstRun set, creating the window opens the terms dialog and waits for an answer.
        // Tests without a script would stand still there, so just the first-run test turns it on.
        ShownSettings().FirstRun = false;
        // Six pixels a block: a square of five and a gap of one. Some tests compute pixel
        // positions with a literal 6 and rely on this value.
        ShownSettings().BlockSize = 6;
        ShownSettings().Scheme.Bounds = DefaultBounds;
        ShownSettings().Scheme.Colors = DefaultColors;
        LoadSharedResources();
    }

    // The order matters. The window goes first, while the records and shared resources it uses
    // still exist; from then on ShownSettings() means the program's Settings, which are put back
    // to the defaults for the next test.
    void TearDown() override {
        // Some tests destroy the window themselves to look at what it stores at exit, so the
        // handle may already be dead here.
        if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
        MSG quit;  // the window's WM_QUIT must not end a later modal loop
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        MainWindow = nullptr;
        OpenLog = {};
        FreeSharedResources();
        ShownSettings().Scheme.Bounds = DefaultBounds;
        ShownSettings().Scheme.Colors = DefaultColors;
        ShownSettings().BlockSize = 6;
        // This comes after DestroyWindow, because the window stores values under this key as it
        // closes. Deleted earlier, they would be there for the next test to start from.
        DeleteConfigKey();
    }

    // Shows records (kept by the fixture) as the open log named name.
    void Show(std::vector<TScanRecord> records, const std::string& name = "C:\\logs\\scan1.bin") {
        // The log gets just a pointer and a count, so the fixture has to own the records as long
        // as the window is up. It also lets a test change a time in records_ afterwards and have
        // the searches see it.
        records_ = std::move(records);
        ShownLog().Log.FileName = name;
        ShownLog().Log.HeaderText = "Диск 1\r\nМодель";
        ShownLog().Log.Records = records_.data();
        ShownLog().Log.RecordCount = int32_t(records_.size());
        RebuildCategoryResources();
        CreateMainWindow();
    }

    // Maps and parses a log file as the program does at start-up, then shows it.
    void ShowFile(const std::string& path) {
        ShownLog().Log.FileName = path;
        ShownLog().File = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP));
        // OpenLog is named directly here while the lines above go through ShownLog(). The two are
        // the same object only while no main window exists, so an earlier window has to be
        // destroyed before this is called.
        ParseScanLog(OpenLog);
        CreateMainWindow();
    }

    // Creates the dialog, puts the spies in front of its two picture controls and waits for the
    // counting pass. The spies come after creation, so messages sent during initialisation are not
    // recorded, but those of the first pass are; a test that examines the lists clears them right
    // before its action.
    void CreateMainWindow() {
        ViewMessages.clear();
        ScaleMessages.clear();
        TMainWindowStart start = StartFromTestValues();
        // The start values travel as the parameter of WM_INITDIALOG. They can live on this stack
        // frame because CreateDialogParamW returns after that message has been handled.
        MainWindow = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                        LPARAM(&start));
        ASSERT_TRUE(MainWindow);
        view_ = GetDlgItem(MainWindow, IDC_BLOCK_VIEW);
        scale_ = GetDlgItem(MainWindow, IDC_SCALE_VIEW);
        ViewProc = WNDPROC(SetWindowLongPtrA(view_, GWLP_WNDPROC, LONG_PTR(SpyView)));
        ScaleProc = WNDPROC(SetWindowLongPtrA(scale_, GWLP_WNDPROC, LONG_PTR(SpyScale)));
        FinishCounting();
    }

    // The counts and the strip come from the background pass: its messages
    // are handled until the caption loses the percent (a difference view
    // has a caption of its own).
    void FinishCounting() {
        // The caption is compared with the one for the log's name at each poll, not with a name
        // taken before, so the wait also works when a command has just put another log in the
        // window. Running out of time fails the test but lets it go on, with the last caption in
        // the output.
        EXPECT_TRUE(WaitUntil([&] {
            return Caption() == MainWindowCaption(ShownLog().Log.FileName) || DifferenceShownIn(MainWindow);
        })) << Caption();
    }

    // Runs script's steps from a timer while action (which opens a modal window) runs.
    void WithModalScript(std::vector<std::function<bool()>> steps, const std::function<void()>& action) {
        // The action blocks inside the command for as long as its modal window is open, so the
        // steps must be ready and the timer running before it starts. Nothing after action() runs
        // until the modal window has closed.
        Script = {};
        Script.Steps = std::move(steps);
        // Without a window the id passed in is ignored, and the one returned is what KillTimer
        // needs. The timer's messages belong to the thread, so a dialog's own loop dispatches them
        // too.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunScript);
        action();
        KillTimer(nullptr, timer);
        // A step left over means that its window never came up, or that the action returned too
        // early. Either way the test fails here even if its later checks would pass.
        EXPECT_EQ(Script.Next, Script.Steps.size()) << "a modal step never happened";
        // A command such as opening a log or changing the bounds starts a new background pass.
        // Waiting here lets tests read the panel right after the script.
        if (IsWindow(MainWindow)) FinishCounting();
    }

    std::string Text(int id) const { return DialogItemText(MainWindow, id); }
    std::wstring TextW(int id) const {
        wchar_t text[256] = {};
        GetDlgItemTextW(MainWindow, id, text, 256);
        return text;
    }
    std::wstring MenuText(int command) const {
        wchar_t text[256] = {};
        GetMenuStringW(GetMenu(MainWindow), command, text, 256, MF_BYCOMMAND);
        return text;
    }
    COLORREF BoxColor(int id) const {
        return COLORREF(SendMessageA(GetDlgItem(MainWindow, id), COLORBOX_GETCOLOR, 0, 0));
    }
    std::string Caption() const { return WindowText(MainWindow); }

    // Sent, not posted: the handler, with whatever modal dialog it opens, is done when this
    // returns. The zero high word is what a menu item gives.
    void Command(int command) { SendMessageA(MainWindow, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
    // Pretends that the map reports a block; index -1 stands for no block. The structure can be a
    // local one because SendMessageA returns after the handler has read it. A test may pass
    // another control id, while the window handle in the header stays the map's.
    void Notify(UINT code, int32_t index, UINT_PTR from = IDC_BLOCK_VIEW) {
        TViewNotify notify = {{view_, from, code}, index};
        SendMessageA(MainWindow, WM_NOTIFY, from, LPARAM(&notify));
    }
    // A key as the message loop hands it to the accelerator table.
    bool Key(WORD key) {
        // The accelerator table is applied to a made-up key press. TranslateAcceleratorA sends the
        // command itself, so its effects are there on return. True says that the table holds the
        // key, not that the command changed something. Ctrl, Alt and Shift are read from the
        // keyboard's state, so this serves plain keys such as F1 or VK_ADD.
        MSG message = {view_, WM_KEYDOWN, key, 1, 0, {}};
        return TranslateAcceleratorA(MainWindow, AccelTable(), &message) != 0;
    }
    void ScrollTo(int32_t row) { SendMessageA(view_, VIEW_SCROLLTOROW, 0, row); }
    // Returned by value: a layout taken before an action keeps the old figures to compare with.
    // Code that acts on the map has to ask again after a scroll, zoom or resize.
    TMapLayout Layout() const { return ViewLayoutOf(view_); }

    // The six category rows: label, count, share.
    void ExpectRows(const std::vector<std::wstring>& labels, const std::vector<std::string>& counts,
                    const std::vector<std::string>& shares) {
        for (int i = 0; i < CategoryCount; ++i) {
            EXPECT_EQ(TextW(IDC_LABEL_1 + i), labels[i]) << "label " << i + 1;
            EXPECT_EQ(Text(CountId(i)), counts[i]) << "count " << i + 1;
            EXPECT_EQ(Text(IDC_SHARE_1 + i), shares[i]) << "share " << i + 1;
            // The colour boxes of the panel have the ids of the search commands, CMD_FIND_1
            // onwards, which is why a click on a box and a menu item can run the same search.
            EXPECT_EQ(BoxColor(CMD_FIND_1 + i), ShownSettings().Scheme.Colors[i]) << "colour " << i + 1;
        }
    }
    // The count fields' ids are two apart, while labels, shares and boxes are numbered one by one:
    // the count of the fourth row, i = 3, is IDC_COUNT_1 + 6.
    static int CountId(int i) { return IDC_COUNT_1 + 2 * i; }

    // Owned here for the window, which holds a pointer into it. Its times may be changed in place;
    // adding or removing elements could move the storage away from under the window.
    std::vector<TScanRecord> records_;
    HWND view_ = nullptr, scale_ = nullptr;
    TTempDir dir_;
};

// Records with LBA 1000 + index and the given time each.
std::vector<TScanRecord> Records(size_t count, int64_t time) {
    std::vector<TScanRecord> records(count);
    for (size_t i = 0; i < count; ++i) records[i] = {int64_t(1000 + i), time};
    return records;
}

// The labels of DefaultBounds. Times and bounds are in microseconds and the labels in
// milliseconds, so the bound 3000 reads 3. The last category has no upper bound to show and gets a
// word instead.
const std::vector<std::wstring> DefaultLabels = {Le + L"3",   Le + L"10",  Le + L"50",
                                                 Le + L"150", Le + L"500", L"больше"};

TEST_F(MainWindowTest, InitialisationFillsCaptionHeaderPanelAndMenu) {
    // Two in category 1, one in 3, one in 6; times on and past the bounds.
    Show({{7, 0}, {8, 3000}, {9, 43001}, {10, 500001}});
    EXPECT_EQ(Caption(), std::string("scan1.bin - ") + ProgramTitle);
    EXPECT_EQ(Text(IDC_HEADER_EDIT), "Диск 1\r\nМодель");
    // A time equal to a bound belongs to that bound's category: 0 and 3000 fall in the first,
    // 43001 in the third (up to 50000), and 500001 is just past the fifth bound. Two of four
    // records make 50.0 %, one makes 25.0 %.
    ExpectRows(DefaultLabels, {"2", "0", "1", "0", "0", "1"}, {"50.0", "0.0", "25.0", "0.0", "0.0", "25.0"});
    EXPECT_EQ(Text(IDC_TOTAL), "4");
    // The menu repeats the panel's labels, so both have to follow the bounds. The first five items
    // carry a unit and the sixth, a word, does not.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(MenuText(CMD_FIND_1 - 1 + n),
                  L"&" + std::to_wstring(n) + L": " + DefaultLabels[n - 1] + L" ms\tF" + std::to_wstring(n));
    EXPECT_EQ(MenuText(CMD_FIND_6), L"&6: больше\tF6");
    // The block fields keep the resource texts until the view reports; "Окно:" shows the first block.
    EXPECT_EQ(Text(IDC_TOP_LBA), "7");
    EXPECT_EQ(Text(IDC_HOVER_LBA), "");
    EXPECT_EQ(Text(IDC_SELECTED_TIME), "");
    EXPECT_EQ(GetFocus(), view_) << "the map is the only tab stop";
}

// Closes the active modal window captioned caption, noting whether the main window was visible.
std::function<bool()> CloseModal(const std::string& caption, bool* mainVisible = nullptr) {
    // The caption is copied into the step, which runs long after this function has returned. The
    // flag is kept as a pointer, so the variable behind it must outlive the script. Visibility is
    // read while the dialog is still up, since that is the moment in question.
    return [caption, mainVisible] {
        HWND dialog = ActiveWindowCaptioned(caption);
        if (!dialog) return false;
        if (mainVisible) *mainVisible = IsWindow(MainWindow) && IsWindowVisible(MainWindow);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    };
}

TEST_F(MainWindowTest, FirstRunShowsTheTermsBeforeTheWindowIsVisible) {
    ShownSettings().FirstRun = true;
    // Starts as true, so that a script that never reaches the dialog can't pass the check for
    // false below.
    bool mainVisible = true;
    // The dialog opens while CreateDialogParamW is still running. Show is therefore the action of
    // the script: once it had been called on its own, no timer could come to close the dialog.
    WithModalScript({CloseModal("Антилицензия", &mainVisible)}, [&] { Show({{1, 1000}}); });
    EXPECT_FALSE(mainVisible);
    EXPECT_EQ(Text(IDC_TOTAL), "1") << "initialisation went on after the terms";
}

TEST_F(MainWindowTest, AboutAndTermsCommandsShowTheirDialogs) {
    Show({{1, 1000}});
    WithModalScript({CloseModal("О программе")}, [&] { Command(CMD_ABOUT); });
    WithModalScript({CloseModal("Антилицензия")}, [&] { Command(CMD_TERMS); });
    EXPECT_TRUE(IsWindow(MainWindow));
}

TEST_F(MainWindowTest, ChangedBoundsRelabelThePanelAndTheMenu) {
    // The bounds must be in the settings before Show, since the window counts with them from its
    // start. 3500 is within 4000, 4001 falls in the second category and 600000 in the fifth, which
    // now reaches to 1500000. Each is one of three, shown as 33.3, so the shares add up to 99.9.
    ShownSettings().Scheme.Bounds = {4000, 10000, 50000, 150000, 1500000, INT64_MAX};
    Show({{1, 3500}, {2, 4001}, {3, 600000}});
    ExpectRows({Le + L"4", Le + L"10", Le + L"50", Le + L"150", Le + L"1500", L"больше"},
               {"1", "1", "0", "0", "1", "0"}, {"33.3", "33.3", "0.0", "0.0", "33.3", "0.0"});
    EXPECT_EQ(MenuText(CMD_FIND_1), L"&1: " + Le + L"4 ms\tF1");
    EXPECT_EQ(MenuText(CMD_FIND_5), L"&5: " + Le + L"1500 ms\tF5");
}

TEST_F(MainWindowTest, OneRecordIsTheWholeLog) {
    Show({{123, 20000}});
    ExpectRows(DefaultLabels, {"0", "0", "1", "0", "0", "0"}, {"0.0", "0.0", "100.0", "0.0", "0.0", "0.0"});
    EXPECT_EQ(Text(IDC_TOTAL), "1");
}

TEST_F(MainWindowTest, SharesAreRoundedEachOnItsOwn) {
    // 1/16 = 6.25 % and 15/16 = 93.75 %: exact halves, both rounded up, summing to 100.1.
    std::vector<TScanRecord> records = Records(16, 1000);
    records[0].Time = 600000;
    Show(records);
    EXPECT_EQ(Text(IDC_SHARE_1), "93.8");
    EXPECT_EQ(Text(IDC_SHARE_6), "6.3");
}

TEST_F(MainWindowTest, HoverAndSelectionFillAndClearTheirFields) {
    // The first LBA doesn't fit in 32 bits and the second is negative, so both have to be printed
    // as signed 64-bit numbers. The time 250 is a quarter of a millisecond and must show its two
    // decimals.
    Show({{9000000000LL, 250}, {-5, 0}, {77, 600000}});
    Notify(VIEWN_HOVER, 0);
    EXPECT_EQ(Text(IDC_HOVER_LBA), "9000000000");
    EXPECT_EQ(Text(IDC_HOVER_TIME), "0,25");  // the user's separator under ru_RU
    EXPECT_EQ(BoxColor(IDC_HOVER_COLOR), ShownSettings().Scheme.Colors[0]);
    EXPECT_EQ(Text(IDC_SELECTED_LBA), "") << "hovering leaves the selection alone";

    Notify(VIEWN_SELECTED, 1);
    EXPECT_EQ(Text(IDC_SELECTED_LBA), "-5");
    EXPECT_EQ(Text(IDC_SELECTED_TIME), "0,00");
    Notify(VIEWN_SELECTED, 2);
    EXPECT_EQ(Text(IDC_SELECTED_TIME), "600,00");
    EXPECT_EQ(BoxColor(IDC_SELECTED_COLOR), ShownSettings().Scheme.Colors[5]);

    // Index -1 means that the pointer left the blocks. The texts are emptied and the box goes to
    // colour 0; a handler that used the index without this case would read before the first
    // record.
    Notify(VIEWN_HOVER, -1);
    EXPECT_EQ(Text(IDC_HOVER_LBA), "");
    EXPECT_EQ(Text(IDC_HOVER_TIME), "");
    EXPECT_EQ(BoxColor(IDC_HOVER_COLOR), 0u);
    Notify(VIEWN_SELECTED, -1);
    EXPECT_EQ(Text(IDC_SELECTED_LBA), "");
    EXPECT_EQ(BoxColor(IDC_SELECTED_COLOR), 0u);

    Notify(VIEWN_TOPROWCHANGED, 2);
    EXPECT_EQ(Text(IDC_TOP_LBA), "77");
    // Another sender or code is not the map's.
    Notify(VIEWN_HOVER, 0, IDC_SCALE_VIEW);
    // The hover field was emptied above, so it would show the first LBA if either call were taken
    // for a hover. The first of the two differs from a real one in the control id alone, the
    // second in the code alone.
    Notify(12345, 0);
    EXPECT_EQ(Text(IDC_HOVER_LBA), "");
}

TEST_F(MainWindowTest, ZoomStepsWithinFourToThirtyTwoAndSavesNothing) {
    Show(Records(100000, 1000));
    ScrollTo(9);
    // The first block in view, not the row number, is what a zoom has to keep. If a row held 60
    // blocks before and 52 after, block 540 would move from row 9 to row 10, because 540 / 52 is
    // 10 in whole numbers.
    const int32_t firstShown = 9 * Layout().BlocksPerRow;
    ViewMessages.clear();
    ASSERT_TRUE(Key(VK_ADD));
    EXPECT_EQ(ShownSettings().BlockSize, 7);
    EXPECT_EQ(Layout().TopRow, firstShown / Layout().BlocksPerRow) << "the first block stays in the top row";
    Command(CMD_ZOOM_IN);
    EXPECT_EQ(ShownSettings().BlockSize, 8);
    // The square is one pixel smaller than the block's size, which leaves the gap between squares:
    // 7 for a size of 8, and 3 for a size of 4 further down.
    EXPECT_EQ(Layout().CellSize, 7);
    EXPECT_EQ(ViewMessages, (std::vector<UINT>{VIEW_RELAYOUT, VIEW_RELAYOUT}));
    EXPECT_FALSE(ConfigKeyExists()) << "a zoom is saved at exit, not at once";

    // Writing the setting does not touch the map, which keeps its layout until it is told to lay
    // out again. This puts the size at its limit without a message that would blur the check.
    ShownSettings().BlockSize = 32;
    ViewMessages.clear();
    Command(CMD_ZOOM_IN);
    EXPECT_EQ(ShownSettings().BlockSize, 32);
    EXPECT_TRUE(ViewMessages.empty()) << "nothing is redrawn at the limit";

    ShownSettings().BlockSize = 4;
    ASSERT_TRUE(Key(VK_SUBTRACT));
    EXPECT_EQ(ShownSettings().BlockSize, 4);
    EXPECT_TRUE(ViewMessages.empty());
    ShownSettings().BlockSize = 5;
    Command(CMD_ZOOM_OUT);
    EXPECT_EQ(ShownSettings().BlockSize, 4);
    EXPECT_EQ(Layout().CellSize, 3);
    EXPECT_EQ(ViewMessages, std::vector<UINT>{VIEW_RELAYOUT});
}

// A long log of category 1 times with a few others placed by row.
class MainWindowSearchTest : public MainWindowTest {
protected:
    // Enough records that the rows used by these tests can become the top row; the assertion makes
    // sure of it, since otherwise a scroll would stop at the last page and the expected rows would
    // be wrong. The background time decides which category fills the rest of the map.
    void ShowLongLog(int64_t background = 1000) {
        Show(Records(200000, background));
        ASSERT_GT(Layout().MaxTopRow, 100);
    }
    // Changes a record under the live window without a new count: a search sees the new time at
    // once, while the panel keeps its old figures. Row and column are turned into an index with
    // the present blocks per row, so the same pair means another block after a zoom or a resize.
    void Put(int32_t row, int32_t column, int64_t time) {
        records_[size_t(row * Layout().BlocksPerRow + column)].Time = time;
    }
    std::string LbaOf(int32_t row, int32_t column) const {
        return std::to_string(records_[size_t(row * Layout().BlocksPerRow + column)].Lba);
    }
    // The search's result: the top row and the "Окно:" text.
    void ExpectAt(int32_t row, const std::string& lba, const char* what) {
        EXPECT_EQ(Layout().TopRow, row) << what;
        EXPECT_EQ(Text(IDC_TOP_LBA), lba) << what;
    }
};

TEST_F(MainWindowSearchTest, KeyMenuItemAndLegendBoxRunTheSameSearch) {
    ShowLongLog();
    // One time for each category, the k-th at index k - 1. The background is already in the first
    // category, so the loop starts at 2 and puts the others in rows 12 to 16, each in a column of
    // its own.
    const int64_t times[] = {1000, 5000, 20000, 100000, 300000, 600000};
    for (int k = 2; k <= 6; ++k) Put(10 + k, k, times[k - 1]);
    HMENU search = GetSubMenu(GetSubMenu(GetMenu(MainWindow), 1), 3);
    ASSERT_TRUE(search);
    for (int k = 1; k <= 6; ++k) {
        // A search begins in the row below the top one. From row 0 the first category, which fills
        // the background, is thus met at once at row 1, column 0; the others are found where Put
        // placed them.
        const int32_t row = k == 1 ? 1 : 10 + k;
        const std::string lba = k == 1 ? LbaOf(1, 0) : LbaOf(row, k);
        ScrollTo(0);
        EXPECT_TRUE(Key(WORD(VK_F1 + k - 1)));
        ExpectAt(row, lba, "key");

        ScrollTo(0);
        const UINT item = GetMenuItemID(search, k - 1);
        EXPECT_EQ(item, UINT(CMD_FIND_1 + k - 1));
        Command(int(item));
        ExpectAt(row, lba, "menu item");

        ScrollTo(0);
        HWND box = GetDlgItem(MainWindow, CMD_FIND_1 + k - 1);
        // The click needs both halves, the button pressed and released inside the box. Its
        // coordinates are the box's own, two pixels from its corner.
        SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        ExpectAt(row, lba, "legend box");
    }
}

TEST_F(MainWindowSearchTest, StepsDownRowByRowSkipsASecondMatchInTheRowAndWraps) {
    ShowLongLog();
    Put(20, 3, 20000);
    Put(20, 7, 20000);  // the same row: passed over
    Put(40, 0, 20000);
    ScrollTo(20);
    // The search starts at the first block of row 21, so neither match in row 20 stops it and it
    // arrives at row 40. The next one finds nothing from row 41 to the end and begins again at
    // block 0, where column 3 comes before column 7.
    Command(CMD_FIND_3);
    ExpectAt(40, LbaOf(40, 0), "next row down");
    Command(CMD_FIND_3);
    ExpectAt(20, LbaOf(20, 3), "the match before the top row, found by the second pass");

    ScrollTo(Layout().MaxTopRow);
    Command(CMD_FIND_3);
    ExpectAt(20, LbaOf(20, 3), "at the last scroll position the search starts at block 0");
}

TEST_F(MainWindowSearchTest, MatchBeyondTheLastScrollPositionShowsTheLastPage) {
    ShowLongLog();
    const int32_t last = ShownLog().Log.RecordCount - 1;
    records_[size_t(last)].Time = 100000;
    Put(3, 1, 100000);
    // From row 10 the match in row 3 lies behind, so the search has to run down to the last
    // record. That block is on the last page, whose top row is as far as the map can scroll; the
    // text therefore has to name the found block and not the one at the top.
    ScrollTo(10);
    Command(CMD_FIND_4);
    EXPECT_EQ(Layout().TopRow, Layout().MaxTopRow);
    EXPECT_EQ(Text(IDC_TOP_LBA), std::to_string(records_[size_t(last)].Lba)) << "the found block, not the top one";
    Command(CMD_FIND_4);
    ExpectAt(3, LbaOf(3, 1), "the next search wraps");
}

TEST_F(MainWindowSearchTest, NothingFoundChangesNothing) {
    ShowLongLog();
    ScrollTo(30);
    // Reports the row by hand, so that the text holds this row's block before the searches and a
    // change made by one of them would show.
    Notify(VIEWN_TOPROWCHANGED, 30 * Layout().BlocksPerRow);
    const std::string before = Text(IDC_TOP_LBA);
    ViewMessages.clear();
    for (int command : {CMD_FIND_2, CMD_FIND_5, CMD_FIND_6}) Command(command);
    ExpectAt(30, before, "no match");
    EXPECT_TRUE(ViewMessages.empty());
}

TEST_F(MainWindowSearchTest, EachTimeIsFoundOnlyByTheCategoryItIsDrawnIn) {
    ShowLongLog(600000);  // every other block is category 6
    Put(30, 0, 3000);     // on the first bound: category 1
    Put(40, 0, 3001);     // just above it: category 2
    Put(50, 0, -5);       // negative: drawn in category 1
    ScrollTo(0);
    Command(CMD_FIND_1);
    ExpectAt(30, LbaOf(30, 0), "a time on the bound, by its own category");
    Command(CMD_FIND_1);
    ExpectAt(50, LbaOf(50, 0), "a negative time, by category 1");
    ScrollTo(0);
    Command(CMD_FIND_2);
    ExpectAt(40, LbaOf(40, 0), "category 2 passes over the time on the bound below it");
    Command(CMD_FIND_2);
    ExpectAt(40, LbaOf(40, 0), "and finds its one block again after the wrap");
}

TEST_F(MainWindowSearchTest, FallingBoundsLeaveACategoryThatFindsNothing) {
    // The second bound is below the first. A time belongs to the first bound it doesn't exceed, so
    // 2500 is within 3000 and goes to category 1. A time of category 2 would have to be above 3000
    // and at most 2000, so none exists, and its search must leave the map at row 0.
    ShownSettings().Scheme.Bounds = {3000, 2000, 50000, 150000, 500000, INT64_MAX};
    ShowLongLog(600000);
    Put(25, 0, 2500);
    ScrollTo(0);
    Command(CMD_FIND_2);
    ExpectAt(0, LbaOf(0, 0), "category 2 holds no time");
    Command(CMD_FIND_1);
    ExpectAt(25, LbaOf(25, 0), "2500 is drawn in category 1");
}

// Writes a sample log of count records into the test folder.
std::string WriteLog(const TTempDir& dir, const std::string& name, int64_t count, uint32_t seed) {
    // The contents follow from the count and the seed. Tests can work out what a log holds with
    // SampleLba and SampleTime and need not read the file back.
    SampleLogOptions options;
    options.RecordCount = count;
    options.Seed = seed;
    const std::string path = dir.File(name);
    WriteSampleLog(path, options);
    return path;
}

// Types path into the open-file dialog and presses its open button.
std::function<bool()> ChooseInOpenDialog(const std::string& path) {
    return [path] {
        HWND dialog = ActiveWindowCaptioned("Открыть журнал");
        // Until the dialog is active the step answers false and is polled again on the next tick.
        // The same pattern lets a script name its windows in order without knowing how long each
        // takes to appear.
        if (!dialog) return false;
        // The file name box: a combo box with an edit in the explorer-style dialog.
        for (int id : {0x47C /* cmb13 */, 0x480 /* edt1 */})
            if (HWND box = GetDlgItem(dialog, id)) SetWindowTextA(box, path.c_str());
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
        return true;
    };
}

// The text is read before the box is told to close, because its controls are gone afterwards. It
// goes into the caller's string by reference, so that string has to live until the script has run.
std::function<bool()> DismissErrorBox(std::string& text) {
    return [&text] {
        HWND box = ActiveWindowCaptioned("Ошибка");
        if (!box) return false;
        text = MessageBoxText(box);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    };
}

// The panel and the strip that the background pass leaves equal a count of
// the whole log on one thread before the window, as the program once made
// them: from memory, and from a file through the pass's reads.
TEST_F(MainWindowTest, ThePassLeavesThePanelAndStripOfAOneThreadCount) {
    TTempDir dir;
    const std::string path = WriteLog(dir, "whole.bin", 300007, 5);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from memory");
        if (fromFile) {
            ShowFile(path);
        } else {
            std::vector<TScanRecord> records(300007);
            // The same formulas and the same seed, 5, as the file from WriteLog. Both rounds thus
            // show equal records, and just the way the pass gets at them differs.
            for (size_t i = 0; i < records.size(); ++i) records[i] = {SampleLba(int64_t(i)), SampleTime(5, int64_t(i))};
            Show(records);
        }
        TCategoryTally tally = StartCategoryTally(ShownSettings().Scheme.Bounds);
        TallyCategories(tally, ShownLog().Log.Records, ShownLog().Log.RecordCount);
        const std::array<int32_t, CategoryCount> counts = CategoryCountsOf(tally);
        for (int i = 0; i < CategoryCount; ++i) {
            EXPECT_EQ(Text(CountId(i)), std::to_string(counts[size_t(i)])) << i;
            EXPECT_EQ(Text(IDC_SHARE_1 + i), ShareText(counts[size_t(i)], ShownLog().Log.RecordCount)) << i;
        }
        const TDIB8Picture& shown = *WindowRecord<TPictureWindowData>(scale_)->Picture;
        const TIndexCanvas canvas = FlushedCanvas(shown);
        // The reference has the size and the row length of the shown picture, so a row starts at
        // the same offset in both buffers.
        std::vector<uint8_t> bits(size_t(canvas.Stride) * size_t(canvas.Height));
        const TIndexCanvas reference = {bits.data(), canvas.Stride, canvas.Width, canvas.Height};
        // Columns to the right of the last group of records are left unpainted. They have to hold
        // the background in the reference as they do on the screen.
        FillIndexRect(reference, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
        PaintStrip(reference, ShownLog().Log.Records, ShownLog().Log.RecordCount, ShownSettings().Scheme.Bounds,
                   TStripStyle::Stacked);
        // Row by row and over the width alone: the bytes that pad a row to its full length are not
        // pixels, and their values say nothing about the picture.
        for (int32_t y = 0; y < canvas.Height; ++y)
            ASSERT_EQ(0, std::memcmp(canvas.Bits + int64_t(y) * canvas.Stride, bits.data() + int64_t(y) * canvas.Stride,
                                     size_t(canvas.Width)))
                << "strip row " << y;
        // The window goes before the log it reads. With it gone, ShownLog() means OpenLog again,
        // so the next round starts from an empty one.
        DestroyWindow(MainWindow);
        OpenLog = {};
    }
}

// A log that grows while shown: the counts take the new whole records, the
// map follows the end only when its last row was in view, and once the log
// has been idle the strip is the one a fresh open draws.
TEST_F(MainWindowTest, AGrowingLogIsCountedOnAndItsMapFollowsTheEndOnlyFromThere) {
    TTempDir dir;
    SampleLogOptions options;
    options.RecordCount = 60000;
    options.Seed = 7;
    const std::vector<uint8_t> finished = MakeSampleLog(options);
    const size_t header = size_t(SampleHeaderLength(options));
    // The two rounds differ in where the map stands when the file grows: at its end, where it must
    // follow, and at its top, where it must stay.
    for (const bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd ? "the last row in view" : "scrolled to the top");
        const std::string path = dir.File(atEnd ? "end.bin" : "top.bin");
        // A record is two 64-bit numbers, 16 bytes, so the file starts with its header and the
        // first 20000 whole records.
        WriteFileBytes(path, {finished.begin(), finished.begin() + ptrdiff_t(header + 16 * 20000)});
        // The handle stays open through the round and shares reading only, as a scanner does. The
        // log can be opened beside it just by asking for a file that may have a writer, hence
        // TWriters::Tolerated below.
        HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        ShownLog().Log.FileName = path;
        ShownLog().File = std::make_unique<TMappedFile>(WideFrom(path, CP_ACP), TWriters::Tolerated);
        ParseScanLog(OpenLog);
        CreateMainWindow();  // until the plain caption: idle since the open
        SendMessageA(view_, WM_KEYDOWN, atEnd ? VK_END : VK_HOME, 0);
        const TMapLayout before = Layout();
        ASSERT_GT(before.MaxTopRow, 0);
        // A piece that ends inside a record, then the rest.
        const size_t cut = header + 16 * 40000 + 9;
        DWORD written = 0;
        // The file was opened with its position at 0; without this move the new records would
        // overwrite the header. The two writes then follow each other.
        SetFilePointer(writer, 0, nullptr, FILE_END);
        ASSERT_TRUE(WriteFile(writer, finished.data() + header + 16 * 20000, DWORD(cut - header - 16 * 20000), &written, nullptr));
        EXPECT_TRUE(WaitUntil([&] { return Text(IDC_TOTAL) == "40000"; })) << Text(IDC_TOTAL);
        // Starts with the 7 bytes that complete the split record. This write comes after the total
        // of 40000 has been seen, so the viewer has to pick up the log again from inside a record.
        ASSERT_TRUE(WriteFile(writer, finished.data() + cut, DWORD(finished.size() - cut), &written, nullptr));
        EXPECT_TRUE(WaitUntil([&] { return Text(IDC_TOTAL) == "60000"; })) << Text(IDC_TOTAL);
        const TMapLayout after = Layout();
        EXPECT_GT(after.MaxTopRow, before.MaxTopRow);
        // More records make the last scroll position larger. A map that was at the end must be at
        // the new end, and one at the top must still show row 0.
        EXPECT_EQ(after.TopRow, atEnd ? after.MaxTopRow : 0);
        const TCategoryCounts counts = CountCategories(ShownLog().Log.Records, 60000, ShownSettings().Scheme.Bounds);
        for (int i = 0; i < CategoryCount; ++i) {
            EXPECT_EQ(Text(CountId(i)), std::to_string(counts[size_t(i)])) << i;
            EXPECT_EQ(Text(IDC_SHARE_1 + i), ShareText(counts[size_t(i)], 60000)) << i;
        }
        EXPECT_TRUE(WaitUntil([&] { return Caption() == MainWindowCaption(path); })) << Caption();
        const TIndexCanvas canvas = FlushedCanvas(*WindowRecord<TPictureWindowData>(scale_)->Picture);
        std::vector<uint8_t> bits(size_t(canvas.Stride) * size_t(canvas.Height));
        const TIndexCanvas reference = {bits.data(), canvas.Stride, canvas.Width, canvas.Height};
        FillIndexRect(reference, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
        PaintStrip(reference, ShownLog().Log.Records, ShownLog().Log.RecordCount, ShownSettings().Scheme.Bounds,
                   TStripStyle::Stacked);
        EXPECT_EQ(0, std::memcmp(canvas.Bits, bits.data(), size_t(canvas.Width))) << "the strip once idle";
        DestroyWindow(MainWindow);
        OpenLog = {};
        // Closed last, so that the viewer has a writer beside it for as long as it is up. It has
        // to be closed before the temporary folder goes, because a file opened without sharing
        // deletion can't be deleted.
        CloseHandle(writer);
    }
}

// Starts each test with a log of 5000 records already open and with blocks 3 and 4 reported as
// hovered and selected. A log that opens must clear those fields, and one that is refused must
// leave them, so both outcomes can be told apart.
class MainWindowOpenTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        first_ = WriteLog(dir_, "first.bin", 5000, 1);
        ShowFile(first_);
        Notify(VIEWN_HOVER, 3);
        Notify(VIEWN_SELECTED, 4);
        Notify(VIEWN_TOPROWCHANGED, 5);
        shown_ = Snapshot();
    }

    // What the window shows of the open log.
    std::vector<std::string> Snapshot() const {
        std::vector<std::string> texts = {Caption(), Text(IDC_HEADER_EDIT), Text(IDC_TOTAL), ShownLog().Log.FileName,
                                          std::to_string(ShownLog().Log.RecordCount)};
        for (int i = 0; i < CategoryCount; ++i) texts.push_back(Text(CountId(i)));
        return texts;
    }

    // The open command on path ending in the error box; the previous log must stay.
    void ExpectRefused(const std::string& path, const std::string& message) {
        // The address is kept as well as the contents: the same file mapped again would look the
        // same in the texts, and just the pointer shows that the old mapping was never given up.
        const TScanRecord* records = ShownLog().Log.Records;
        std::string shown;
        ViewMessages.clear();
        WithModalScript({ChooseInOpenDialog(path), DismissErrorBox(shown)}, [&] { Command(CMD_OPEN); });
        EXPECT_EQ(shown, message);
        EXPECT_EQ(Snapshot(), shown_);
        EXPECT_EQ(ShownLog().Log.Records, records);
        // Reading the last record reaches to the end of the mapping. If the refused open had
        // unmapped the old file, this would fail with an access violation instead of giving a
        // wrong number.
        EXPECT_EQ(ShownLog().Log.Records[ShownLog().Log.RecordCount - 1].Lba, SampleLba(ShownLog().Log.RecordCount - 1))
            << "the view is still mapped";
        EXPECT_TRUE(ViewMessages.empty()) << "the map was not redrawn";
        EXPECT_EQ(Text(IDC_HOVER_LBA), std::to_string(SampleLba(3)));
    }

    std::string first_;
    std::vector<std::string> shown_;
};

TEST_F(MainWindowOpenTest, AGoodLogReplacesThePreviousOneEverywhere) {
    const std::string second = WriteLog(dir_, "second.bin", 70000, 2);
    ScrollTo(20);
    ViewMessages.clear();
    WithModalScript({ChooseInOpenDialog(second)}, [&] { Command(CMD_OPEN); });
    EXPECT_EQ(ShownLog().Log.FileName, second);
    EXPECT_EQ(Caption(), "second.bin - " + std::string(ProgramTitle));
    EXPECT_EQ(Text(IDC_TOTAL), "70000");
    EXPECT_EQ(Layout().TopRow, 0);
    EXPECT_EQ(Text(IDC_TOP_LBA), std::to_string(SampleLba(0)));
    EXPECT_EQ(Text(IDC_HOVER_LBA), "");
    EXPECT_EQ(Text(IDC_SELECTED_TIME), "");
    EXPECT_EQ(BoxColor(IDC_SELECTED_COLOR), 0u);
    // Exactly one message: the whole replacement costs the map a single new layout.
    EXPECT_EQ(ViewMessages, std::vector<UINT>{VIEW_RELAYOUT});
    EXPECT_EQ(ScaleMessages.back(), UINT(SCALEVIEW_SHOWCOLUMNS)) << "the strip shows the new log's pass";
    int32_t sum = 0;
    // Each record belongs to one category, so the six counts must add up to the number of records.
    // A pass that lost or doubled a piece at its borders would show here.
    for (int i = 0; i < CategoryCount; ++i) sum += std::stoi(Text(CountId(i)));
    EXPECT_EQ(sum, 70000);
    EXPECT_EQ(LastLogChoice(MainWindow), WideFrom(second, CP_ACP)) << "the next open starts at this choice";
}

// A log that another program holds open for writing is a scan still being
// written: it opens beside its writer (shown growing until it has been idle
// for five seconds, which the open's wait for the plain caption sees through).
TEST_F(MainWindowOpenTest, AFileHeldOpenForWritingOpensBesideItsWriter) {
    const std::string busy = WriteLog(dir_, "busy.bin", 100, 3);
    HANDLE writer = CreateFileA(busy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    WithModalScript({ChooseInOpenDialog(busy)}, [&] { Command(CMD_OPEN); });
    EXPECT_EQ(ShownLog().Log.FileName, busy);
    ASSERT_TRUE(ShownLog().File);
    EXPECT_TRUE(ShownLog().File->BeingWritten);
    EXPECT_EQ(Caption(), MainWindowCaption(busy));
    EXPECT_EQ(Text(IDC_TOTAL), "100");
    // Held until the checks are over, since they are about a file that still has its writer.
    CloseHandle(writer);
}

TEST_F(MainWindowOpenTest, AFileThatMapsButIsNoLogLeavesThePreviousLog) {
    // A file with some bytes in it can be opened and mapped, so the refusal comes from the parser.
    // By then the new mapping exists, and the window has to drop it and keep the old one.
    const std::string notes = dir_.File("notes.txt");
    const std::string text = "Это не журнал, а просто текст.\r\n";
    WriteFileBytes(notes, std::vector<uint8_t>(text.begin(), text.end()));
    ExpectRefused(notes, "Файл \"" + notes +
                             "\" повреждён, либо не является логом ZELK, либо его формат не поддерживается "
                             "этой программой");
}

TEST_F(MainWindowOpenTest, CancelledOpenChangesNothing) {
    WithModalScript({[] {
                        HWND dialog = ActiveWindowCaptioned("Открыть журнал");
                        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                        return dialog != nullptr;
                    }},
                    [&] { Command(CMD_OPEN); });
    EXPECT_EQ(Snapshot(), shown_);
}

// An earlier scan and the open one of the same disk, in five bands of 150
// blocks: two categories slower, one slower, the same, faster, and only in
// the open log; each band's colour as the difference view must paint it.
struct TChangeBand {
    int64_t OldTime, NewTime;  // OldTime -1: the block is only in the open log
    COLORREF Rgb;              // 0xRRGGBB, as on the web
};
// By the default bounds 1000 is in category 1, 5000 in 2, 20000 in 3 and 100000 in 4. The first
// band thus moves three categories up, which is shown as two or more, the second moves one up, and
// the fourth moves down from 4 to 1.
const TChangeBand ChangeBands[] = {{1000, 100000, 0xFF0000},
                                   {1000, 5000, 0xFF8000},
                                   {20000, 20000, 0x383838},
                                   {100000, 1000, 0x00A000},
                                   {-1, 1000, 0x000000}};
// Five equal bands make 750 blocks, so each row of the panel must show 150 and 20.0 %. Block /
// BandBlocks gives the band of a block throughout these tests.
constexpr int32_t BandBlocks = 150;
// How bad each band's change is, for the strip's worst change of a group.
const int BandSeverity[] = {4, 3, 1, 0, 2};

// The open log holds 750 blocks in five bands, and the earlier one holds the first 600 of them
// with the same LBAs and other times. The last band has no partner, which makes it the blocks
// found in one log alone. Tests then give the earlier file to the compare command.
class MainWindowDifferenceTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::vector<TScanRecord> now;
        for (int32_t i = 0; i < 5 * BandBlocks; ++i) now.push_back({SampleLba(i), ChangeBands[i / BandBlocks].NewTime});
        earlier_ = WriteEarlierLog();
        Show(now);
    }
    void TearDown() override {
        MainWindowTest::TearDown();  // the window's difference goes with it
    }

    // The sample writer's log of the four bands in both logs, with their old
    // times; its LBAs lbaShift sectors on.
    std::string WriteEarlierLog(int64_t lbaShift = 0) const {
        SampleLogOptions options;
        options.RecordCount = 4 * BandBlocks;
        std::vector<uint8_t> image = MakeSampleLog(options);
        TLogLayout layout;
        EXPECT_TRUE(LocateLogParts(image.data(), uint32_t(image.size()), layout));
        // Points into the image, whose records are changed in place before it is written. The
        // header stays as the sample writer made it, so the file is still a valid log.
        auto* records = reinterpret_cast<TScanRecord*>(image.data() + layout.RecordsOffset);
        for (int32_t i = 0; i < 4 * BandBlocks; ++i) {
            records[i].Time = ChangeBands[i / BandBlocks].OldTime;
            records[i].Lba += lbaShift;
        }
        const std::string path = dir_.File("earlier.bin");
        WriteFileBytes(path, image);
        return path;
    }

    static const TDIB8Picture& PictureOf(HWND window) {
        // GDI may hold back drawing calls in a batch, while the pixels are read here straight from
        // memory. Without the flush a test could see the picture as it was before the last
        // drawing.
        GdiFlush();
        return *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(window, 0))->Picture;
    }
    // The colour of a pixel of window's picture by its colour table, as 0xRRGGBB.
    static COLORREF PixelRgb(HWND window, int x, int y) {
        const TDIB8Picture& picture = PictureOf(window);
        RGBQUAD table[256];
        // A pixel is an index, and its colour is in the table of the bitmap selected in this
        // context. Reading through the table tests both at once: right indexes with the wrong
        // palette fail as well.
        GetDIBColorTable(picture.DC, 0, 256, table);
        const RGBQUAD entry = table[picture.Bits[y * picture.Stride + x]];
        // Red ends up in the high byte, the order used in ChangeBands. A COLORREF from the system
        // has red in the low byte, so the two can't be compared directly.
        return COLORREF(entry.rgbRed) << 16 | COLORREF(entry.rgbGreen) << 8 | entry.rgbBlue;
    }

    std::string earlier_;
};

TEST_F(MainWindowDifferenceTest, SquaresStripAndPanelShowTheFiveChangesInTheirColours) {
    WithModalScript({ChooseInOpenDialog(earlier_)}, [&] { Command(CMD_COMPARE); });
    ASSERT_TRUE(WaitUntil([] { return DifferenceShownIn(MainWindow); }));
    PumpMessages();

    const TMapLayout layout = Layout();
    // Counts wrong pixels but reports the first four, so that a wrong palette doesn't print a
    // message for each of the 750 blocks. The count goes on through the strip below.
    int wrong = 0;
    for (int32_t block = 0; block < ShownLog().Log.RecordCount; ++block) {
        // Holds for a map at its top with all the blocks in view, because the top row isn't
        // subtracted. Both the first and the last pixel of a square are checked, which catches a
        // square drawn too small.
        const int x = block % layout.BlocksPerRow * ShownSettings().BlockSize,
                  y = block / layout.BlocksPerRow * ShownSettings().BlockSize;
        const COLORREF expected = ChangeBands[block / BandBlocks].Rgb;
        for (const POINT corner : {POINT{x, y}, POINT{x + layout.CellSize - 1, y + layout.CellSize - 1}})
            if (PixelRgb(view_, corner.x, corner.y) != expected && ++wrong < 5)
                ADD_FAILURE() << "block " << block << " at " << corner.x << "," << corner.y << ": " << std::hex
                              << PixelRgb(view_, corner.x, corner.y) << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);

    // Each column of the strip: the worst change of its group of blocks.
    const int32_t width = PictureOf(scale_).Canvas().Width, height = PictureOf(scale_).Canvas().Height;
    const int32_t group = StripGroupSize(ShownLog().Log.RecordCount, width);
    for (int32_t column = 0; column < width; ++column) {
        int worstBand = -1;
        // A column stands for a group of neighbouring blocks and takes the worst of their changes.
        // With groups of 4, column 37 would hold blocks 148 to 151, two each of bands 0 and 1;
        // severity 4 beats 3, so the column must be red. A group that starts past the last record
        // has no blocks and leaves worstBand at -1.
        for (int32_t block = column * group; block < std::min(ShownLog().Log.RecordCount, (column + 1) * group); ++block)
            if (worstBand < 0 || BandSeverity[block / BandBlocks] > BandSeverity[worstBand])
                worstBand = block / BandBlocks;
        const COLORREF expected = worstBand < 0 ? 0 : ChangeBands[worstBand].Rgb;  // past the last group: background
        for (int y : {0, height - 1})
            if (PixelRgb(scale_, column, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "strip column " << column << ", row " << y << ": " << std::hex
                              << PixelRgb(scale_, column, y) << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);

    // The panel's five rows: the count of a band each, its colour in the box (0x00BBGGRR).
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Text(CountId(row)), std::to_string(BandBlocks)) << "row " << row + 1;
        EXPECT_EQ(Text(IDC_SHARE_1 + row), "20.0") << "row " << row + 1;
        const COLORREF rgb = ChangeBands[row].Rgb;
        // Swaps the ends, because the table has red in its high byte: for 0xFF8000 GetBValue gives
        // FF, the red, and GetRValue gives 00, the blue. The box must then hold 0x000080FF.
        EXPECT_EQ(BoxColor(CMD_FIND_1 + row), RGB(GetBValue(rgb), GetGValue(rgb), GetRValue(rgb))) << "row " << row + 1;
    }

    // The same command again: the categories, as before the comparison.
    Command(CMD_COMPARE);
    EXPECT_FALSE(DifferenceShownIn(MainWindow));
    PumpMessages();
    RGBQUAD table[256];
    GetDIBColorTable(PictureOf(view_).DC, 0, 256, table);
    // One block each from the first, second and last band, whose new times are in three different
    // categories or changes. The picture must hold category numbers again and not those of the
    // changes.
    for (int32_t block : {0, 160, 700}) {
        const int x = block % layout.BlocksPerRow * ShownSettings().BlockSize,
                  y = block / layout.BlocksPerRow * ShownSettings().BlockSize;
        EXPECT_EQ(PictureOf(view_).Bits[y * PictureOf(view_).Stride + x],
                  ClassifyTime(records_[size_t(block)].Time, ShownSettings().Scheme.Bounds))
            << "block " << block;
    }
    // The table has to be put back too. With the right indexes but the palette of the comparison,
    // the map would still show the wrong colours.
    const RGBQUAD first = table[0];
    EXPECT_EQ(RGB(first.rgbRed, first.rgbGreen, first.rgbBlue), COLORREF(ShownSettings().Scheme.Colors[0]));
}

// Answers the warning about logs of other disks with button, keeping its text.
std::function<bool()> AnswerOtherDisks(int button, std::string& text) {
    return [button, &text] {
        HWND box = ActiveWindowCaptioned("Сравнение");
        if (!box) return false;
        text = MessageBoxText(box);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return true;
    };
}

TEST_F(MainWindowDifferenceTest, AnEarlierLogOfAnotherDiskIsComparedOnlyWhenTheUserWants) {
    // Every LBA half a step off the open log's: no block in both.
    const std::string other = WriteEarlierLog(128);
    const std::string caption = Caption();
    const std::string expected =
        "Логи \"" + other + "\" и \"" + ShownLog().Log.FileName +
        "\", похоже, сняты с разных дисков: у них нет ни одного общего LBA.\n\nВсё равно сравнить?";
    // The refusal comes first, so that the second round starts from a window without a comparison
    // and proves that the same command can be given again.
    for (const int button : {IDNO, IDYES}) {
        std::string text;
        WithModalScript({ChooseInOpenDialog(other), AnswerOtherDisks(button, text)}, [&] {
            Command(CMD_COMPARE);
            // The question can come after the command has returned. WithModalScript stops its
            // timer as soon as the action ends, so the action keeps handling messages until both
            // steps are done.
            WaitUntil([] { return Script.Next == Script.Steps.size(); });
            PumpMessages();
        });
        EXPECT_EQ(text, expected);
        EXPECT_EQ(DifferenceShownIn(MainWindow), button == IDYES);
    }
    EXPECT_NE(Caption(), caption);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Text(CountId(row)), "0") << "row " << row + 1;
    // Nothing matches, so the 600 blocks of the earlier log and the 750 of the open one all count
    // as found in one log: 1350. The four rows for blocks in both logs stay at 0.
    EXPECT_EQ(Text(CountId(4)), std::to_string(4 * BandBlocks + 5 * BandBlocks)) << "only in one log: all of both";
    EXPECT_EQ(PixelRgb(view_, 0, 0), COLORREF(0));
}

// A step of the settings dialog: the first bound set to 4 ms, then OK.
bool FirstBoundFourAndOk() {
    HWND dialog = GetActiveWindow();
    // The dialog is recognised by the field it holds instead of its caption. Until the field
    // exists the step is simply polled again.
    if (!dialog || dialog == MainWindow || !GetDlgItem(dialog, IDC_SETUP_BOUND_1)) return false;
    SetDlgItemTextA(dialog, IDC_SETUP_BOUND_1, "4");
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
}

TEST_F(MainWindowTest, AcceptedSettingsRecountRelabelAndRedraw) {
    // With the old bound of 3 ms the three times fall in three categories. At 4 ms the first,
    // 3500, joins 1000 in category 1, which gives counts of 2, 0 and 1 and shares of 66.7 and
    // 33.3.
    Show({{1, 3500}, {2, 1000}, {3, 20000}});
    Notify(VIEWN_SELECTED, 0);
    ViewMessages.clear();
    ScaleMessages.clear();
    WithModalScript({FirstBoundFourAndOk}, [&] { Command(CMD_SETTINGS); });
    EXPECT_EQ(ShownSettings().Scheme.Bounds[0], 4000);
    ExpectRows({Le + L"4", Le + L"10", Le + L"50", Le + L"150", Le + L"500", L"больше"}, {"2", "0", "1", "0", "0", "0"},
               {"66.7", "0.0", "33.3", "0.0", "0.0", "0.0"});
    EXPECT_EQ(MenuText(CMD_FIND_1), L"&1: " + Le + L"4 ms\tF1");
    // The palette comes before the layout, so the map is redrawn once with its new colours in
    // place. More messages or another order would mean an extra drawing.
    EXPECT_EQ(ViewMessages, (std::vector<UINT>{VIEW_PALETTECHANGED, VIEW_RELAYOUT}));
    // An assertion, because front() and back() of an empty list are undefined. The messages
    // between the two are left open, since the number a pass sends is not fixed.
    ASSERT_GE(ScaleMessages.size(), 2u);
    EXPECT_EQ(ScaleMessages.front(), UINT(SCALEVIEW_PALETTECHANGED));
    EXPECT_EQ(ScaleMessages.back(), UINT(SCALEVIEW_SHOWCOLUMNS)) << "the strip shows the pass with the new bounds";
    EXPECT_EQ(Text(IDC_SELECTED_LBA), "1") << "the block fields stay as they were";
    EXPECT_EQ(ReadConfigValues().count("Range1"), 1u) << "the dialog saved the settings";
}

TEST_F(MainWindowTest, CancelledSettingsRedrawNothing) {
    Show({{1, 3500}});
    ViewMessages.clear();
    WithModalScript({[] {
                        HWND dialog = GetActiveWindow();
                        if (!dialog || dialog == MainWindow || !GetDlgItem(dialog, IDC_SETUP_BOUND_1)) return false;
                        SetDlgItemTextA(dialog, IDC_SETUP_BOUND_1, "4");
                        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                        return true;
                    }},
                    [&] { Command(CMD_SETTINGS); });
    EXPECT_EQ(ShownSettings().Scheme.Bounds[0], 3000);
    // Nothing is sent to the map: a cancelled dialog must not cost even a redraw with the old
    // values.
    EXPECT_TRUE(ViewMessages.empty());
    EXPECT_EQ(TextW(IDC_LABEL_1), Le + L"3");
}

// A drop of paths as the shell hands it over, built in this process: Wine
// delivers no drop from outside to a window of the X display here.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // The list of names ends with an empty one, so there is one character more than the names with
    // their own terminators. Names of 5 and 7 characters need 1 + 6 + 8 = 15.
    size_t characters = 1;
    for (const std::wstring& path : paths) characters += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The names follow right behind the structure, and this is their distance from its start in
    // bytes. The flag below says that they are wide characters; without it they would be read as
    // bytes.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* names = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths) {
        path.copy(names, path.size());
        names += path.size() + 1;  // GHND zeroed the terminators
    }
    GlobalUnlock(memory);
    // The test doesn't free the block. By the shell's convention the window that gets WM_DROPFILES
    // ends the drop with DragFinish, which releases the memory.
    return static_cast<HDROP>(memory);
}

HDROP MakeDrop(const std::vector<std::string>& paths) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(WideFrom(path, CP_ACP));
    return MakeDrop(wide);
}

// Turns each byte into one wide character without a code page, which is right for ASCII names
// alone. Names with other letters go through WideFrom.
std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST_F(MainWindowTest, TheNewCommandsAreInTheMenusAndOnTheirKeys) {
    Show({{1, 3500}});
    EXPECT_EQ(MenuText(CMD_SAVE_REPORT), L"Сохранить о&тчёт...\tCtrl+S");
    EXPECT_EQ(MenuText(CMD_SAVE_PICTURE), L"Сохранить &картинку...");
    EXPECT_EQ(MenuText(CMD_SAVE_SLOW), L"Сохранить &медленные блоки...");
    EXPECT_EQ(MenuText(CMD_GOTO_LBA), L"Перейти к &LBA...\tCtrl+G");
    EXPECT_EQ(MenuText(CMD_RECENT_FIRST), L"&1 C:\\logs\\scan1.bin") << "the open log is the newest";
    // The File menu: Открыть, the saves, the comparison, a separator, the
    // disk scan's two, a separator, the recent logs, a separator, Выход.
    const HMENU file = GetSubMenu(GetMenu(MainWindow), 0);
    // GetMenuItemID gives 0 for a separator, so the zeros check where the groups are divided. With
    // one recent log the menu has twelve entries, a number that another test relies on too.
    const std::vector<UINT> items = {CMD_OPEN,      CMD_SAVE_REPORT, CMD_SAVE_PICTURE, CMD_SAVE_SLOW, CMD_COMPARE, 0,
                                     CMD_SCAN_DISK, CMD_SCAN_STOP,   0,                CMD_RECENT_FIRST, 0, CMD_EXIT};
    ASSERT_EQ(GetMenuItemCount(file), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(GetMenuItemID(file, int(i)), items[i]) << i;
    // No scan of the window's own yet: nothing to stop.
    EXPECT_EQ(MenuText(CMD_SCAN_DISK), L"Проверить &диск...");
    EXPECT_EQ(MenuText(CMD_SCAN_STOP), L"Остановить &проверку");
    EXPECT_EQ(GetMenuState(file, CMD_SCAN_DISK, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(file, CMD_SCAN_STOP, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));

    ACCEL keys[64];
    const int count = CopyAcceleratorTableW(AccelTable(), keys, 64);
    const struct { WORD Key; WORD Command; } wanted[] = {
        {'S', CMD_SAVE_REPORT}, {'G', CMD_GOTO_LBA}, {'C', CMD_COPY_BLOCK}};
    // Looks for Ctrl with the key and neither Alt nor Shift, since those would be other shortcuts.
    // A command may have more than one entry, so the whole table is searched.
    for (const auto& w : wanted) {
        bool found = false;
        for (int i = 0; i < count; ++i)
            found |= keys[i].key == w.Key && keys[i].cmd == w.Command && (keys[i].fVirt & FCONTROL) &&
                     !(keys[i].fVirt & (FALT | FSHIFT));
        EXPECT_TRUE(found) << "Ctrl+" << char(w.Key);
    }
}

TEST_F(MainWindowTest, CopyTakesTheSelectedBlockElseTheHoveredOneElseNothing) {
    Show({{1000, 12340}, {1001, 500}, {1002, 7}});
    // Two different marks keep an empty clipboard apart from one that another program holds open,
    // which would be no fault of the command. The text is copied before CloseClipboard, because
    // the memory belongs to the clipboard.
    const auto clipboard = [] {
        std::wstring text = L"<none>";
        if (!OpenClipboard(nullptr)) return std::wstring(L"<busy>");
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    };
    // Emptied first: text left by another program or an earlier test could otherwise be taken for
    // something the command had copied.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    Command(CMD_COPY_BLOCK);
    EXPECT_EQ(clipboard(), L"<none>") << "neither selected nor hovered: nothing";
    Notify(VIEWN_HOVER, 1);
    Command(CMD_COPY_BLOCK);
    EXPECT_EQ(clipboard(), L"LBA 1001, 0,50 мс");
    Notify(VIEWN_SELECTED, 0);
    // Hovering comes after the selection and over another block, so the result shows that the
    // selection wins by its kind and not by being the latest.
    Notify(VIEWN_HOVER, 2);
    Command(CMD_COPY_BLOCK);
    EXPECT_EQ(clipboard(), L"LBA 1000, 12,34 мс");
    // In the header the keys copy its selected text, as in any edit.
    const HWND header = GetDlgItem(MainWindow, IDC_HEADER_EDIT);
    // The command is the same; the focus decides what it copies. With the header focused, its
    // first four characters go to the clipboard although a block is still selected.
    SetFocus(header);
    SendMessageW(header, EM_SETSEL, 0, 4);
    Command(CMD_COPY_BLOCK);
    EXPECT_EQ(clipboard(), L"Диск");
}

TEST_F(MainWindowOpenTest, ADropOpensItsFirstFileAndAFolderGetsTheOpenMessage) {
    const std::string second = WriteLog(dir_, "second.bin", 700, 2);
    // Two files are dropped, and the second is the log that is open already. A window that took
    // the last file would keep showing 5000 records instead of 700.
    SendMessageA(MainWindow, WM_DROPFILES, WPARAM(MakeDrop({second, first_})), 0);
    // No modal script runs here, so the wait for the background pass has to be asked for.
    FinishCounting();
    EXPECT_EQ(ShownLog().Log.FileName, second);
    EXPECT_EQ(Text(IDC_TOTAL), "700");
    // The recent list has its newest log first. The one opened by SetUp has moved to the second
    // place.
    EXPECT_EQ(MenuText(CMD_RECENT_FIRST), L"&1 " + Widened(second));
    EXPECT_EQ(MenuText(CMD_RECENT_FIRST + 1), L"&2 " + Widened(first_));

    SendMessageA(MainWindow, WM_DROPFILES, WPARAM(MakeDrop({first_})), 0);
    FinishCounting();
    shown_ = Snapshot();
    std::string shown;
    WithModalScript({DismissErrorBox(shown)},
                    [&] { SendMessageA(MainWindow, WM_DROPFILES, WPARAM(MakeDrop({dir_.Path()})), 0); });
    // rfind with position 0 asks whether the message starts with this text. The rest, after the
    // line break, is not compared and is printed if the check fails.
    EXPECT_EQ(shown.rfind("Не удалсь открыть файл \"" + dir_.Path() + "\"\r\n", 0), 0u) << shown;
    EXPECT_EQ(Snapshot(), shown_) << "the open log stays";
}

// A name no ANSI code page holds, dropped and then opened again from the
// recent logs, is in the caption whole.
TEST_F(MainWindowOpenTest, ADroppedOrRecentNameOutsideTheAnsiCodePageShowsWholeInTheCaption) {
    const std::wstring folder = WideFrom(dir_.Path(), CP_ACP) + L"\\Проверки Ω";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\Δίσκος 日本.bin";
    // The sample writer takes a narrow path, which can't hold this name. The log is written under
    // a plain one and then moved with the wide function.
    ASSERT_TRUE(MoveFileW(WideFrom(WriteLog(dir_, "written.bin", 700, 2), CP_ACP).c_str(), path.c_str()));
    const auto caption = [] {
        // Read with the wide function, unlike Caption(): the narrow one would turn letters outside
        // the code page into substitutes, and a caption that is whole would look damaged.
        wchar_t text[1024];
        return std::wstring(text, size_t(GetWindowTextW(MainWindow, text, int(std::size(text)))));
    };

    SendMessageA(MainWindow, WM_DROPFILES, WPARAM(MakeDrop(std::vector<std::wstring>{path})), 0);
    FinishCounting();
    EXPECT_EQ(caption(), MainWindowCaption(path)) << "dropped";
    EXPECT_EQ(Text(IDC_TOTAL), "700");
    // Opening an entry moves it to the front, so the second entry is the log shown before. The
    // same command thus goes back and forth: here to the first log with its 5000 records, and next
    // to the Greek name.
    Command(CMD_RECENT_FIRST + 1);
    FinishCounting();
    EXPECT_EQ(Text(IDC_TOTAL), "5000");
    Command(CMD_RECENT_FIRST + 1);
    FinishCounting();
    EXPECT_EQ(caption(), MainWindowCaption(path)) << "from the recent logs";
    EXPECT_EQ(Text(IDC_TOTAL), "700");

    // A mapped file can't be deleted, so the window has to let go of it first. The folder in turn
    // has to be empty before it can be removed.
    Command(CMD_RECENT_FIRST + 1);  // the first log again, so that the Greek one can go
    FinishCounting();
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    RemoveDirectoryW(folder.c_str());
}

TEST_F(MainWindowOpenTest, ARecentLogOpensAndOneThatNoLongerOpensLeavesTheList) {
    const std::string second = WriteLog(dir_, "second.bin", 700, 2);
    SendMessageA(MainWindow, WM_DROPFILES, WPARAM(MakeDrop({second})), 0);
    // The dropped log is first in the list and the one from SetUp second. This brings the older
    // one back to the front and leaves the other at the second place, where its file is then
    // deleted.
    Command(CMD_RECENT_FIRST + 1);
    FinishCounting();
    EXPECT_EQ(ShownLog().Log.FileName, first_);
    EXPECT_EQ(MenuText(CMD_RECENT_FIRST), L"&1 " + Widened(first_));

    ASSERT_TRUE(DeleteFileA(second.c_str()));
    shown_ = Snapshot();
    std::string shown;
    WithModalScript({DismissErrorBox(shown)}, [&] { Command(CMD_RECENT_FIRST + 1); });
    EXPECT_NE(shown.find(second), std::string::npos) << shown;
    EXPECT_EQ(Snapshot(), shown_);
    // A command that is in no menu has no text, so an empty string means that the entry is gone
    // and not just greyed.
    EXPECT_EQ(MenuText(CMD_RECENT_FIRST + 1), L"") << "it left the list";
    const HMENU file = GetSubMenu(GetMenu(MainWindow), 0);
    EXPECT_EQ(GetMenuItemCount(file), 12) << "one entry between its two separators";

    DestroyWindow(MainWindow);  // the list is stored at exit, beside the program's values
    TScopedKey recent(OpenKeyForReading(HKEY_CURRENT_USER, (std::string(ConfigKeyPath) + "\\Recent").c_str()));
    std::string stored;
    EXPECT_TRUE(QueryString(recent.get(), "1", stored));
    EXPECT_EQ(stored, first_);
    // The value 2 must not exist. An entry removed from the menu but still stored would be back at
    // the next start.
    EXPECT_FALSE(QueryString(recent.get(), "2", stored));
    EXPECT_EQ(ReadConfigValues().count("1"), 0u) << "no value of the list in the program's key";
}

// The strip's pixels as the window shows them now, and as the log paints in style.
std::vector<uint8_t> StripPixels(HWND strip) {
    // Copies the pixels without the padding at the ends of the rows. PaintedStrip paints with rows
    // exactly as long as the width, so the two vectors can be compared as wholes.
    const TIndexCanvas canvas = FlushedCanvas(*WindowRecord<TPictureWindowData>(strip)->Picture);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < canvas.Height; ++y)
        pixels.insert(pixels.end(), canvas.Bits + int64_t(y) * canvas.Stride,
                      canvas.Bits + int64_t(y) * canvas.Stride + canvas.Width);
    return pixels;
}

std::vector<uint8_t> PaintedStrip(HWND strip, const TScanLog& log, TStripStyle style) {
    const TIndexCanvas shown = FlushedCanvas(*WindowRecord<TPictureWindowData>(strip)->Picture);
    std::vector<uint8_t> pixels(size_t(shown.Width) * size_t(shown.Height), BackgroundIndex);
    // Paints with DefaultBounds, so the result can be compared with a window whose bounds the test
    // hasn't changed.
    PaintStrip({pixels.data(), shown.Width, shown.Width, shown.Height}, log.Records, log.RecordCount, DefaultBounds,
               style);
    return pixels;
}

TEST_F(MainWindowSearchTest, APickOnTheStripScrollsTheMapThereAndTheFrameFollowsEveryMove) {
    ShowLongLog();
    // Shown without being activated. The frame is drawn on the window and not into the strip's
    // picture, so it has to be read back from a visible window.
    ShowWindow(MainWindow, SW_SHOWNA);  // the frame is drawn on the window
    UpdateWindow(MainWindow);
    RECT client = {};
    GetClientRect(scale_, &client);
    const HDC stripDC = GetDC(scale_);  // the strip's own context (CS_OWNDC)
    const COLORREF frame = StripFrameColor(ShownSettings().Scheme.Colors);
    // The frame's left edge, one column left of the first shown record's.
    auto expectFrameAtTop = [&](const char* what) {
        // Asks for the layout at every call, since each move changes it. The frame lies one column
        // outside the columns of the shown records on both sides; at the ends of the strip there
        // is no such column, and it stays on the outermost one.
        const TMapLayout layout = Layout();
        const TStripSpan span = StripColumnsOfRecords(int64_t(layout.TopRow) * layout.BlocksPerRow,
                                                       layout.VisibleBlocks, 200000, client.right);
        EXPECT_EQ(GetPixel(stripDC, std::max(span.First - 1, 0), client.bottom / 2), frame) << what;
        EXPECT_EQ(GetPixel(stripDC, std::min<int>(span.Last + 1, client.right - 1), client.bottom / 2), frame) << what;
    };
    expectFrameAtTop("at the start");

    const int32_t middle = StripRecordAt(client.right / 2, 200000, client.right);
    TViewNotify pick = {{scale_, IDC_SCALE_VIEW, SCALEVIEWN_PICKED}, middle};
    SendMessageA(MainWindow, WM_NOTIFY, IDC_SCALE_VIEW, LPARAM(&pick));
    const TMapLayout layout = Layout();
    // The picked record goes to the middle of the view as far as the scroll range allows. The two
    // checks below prove it by the blocks themselves: the record is after the first one shown and
    // before the end of the page.
    EXPECT_EQ(layout.TopRow, CentredTopRow(middle, layout.BlocksPerRow, layout.VisibleRows, layout.MaxTopRow));
    EXPECT_GT(middle, layout.TopRow * layout.BlocksPerRow);
    EXPECT_LT(middle, layout.TopRow * layout.BlocksPerRow + layout.VisibleBlocks) << "the middle of the log in view";
    EXPECT_EQ(Text(IDC_TOP_LBA), LbaOf(layout.TopRow, 0)) << "\"Окно:\" as after a scroll";
    expectFrameAtTop("after the pick");

    for (int command : {CMD_FIND_4, CMD_ZOOM_IN}) {
        // The match is placed just before the search, at the last row the map can scroll to, so
        // the frame has to travel far to the right.
        if (command == CMD_FIND_4) Put(Layout().MaxTopRow, 3, 100000);
        Command(command);
        expectFrameAtTop(command == CMD_FIND_4 ? "after a search" : "after a zoom");
    }
    SendMessageA(view_, WM_VSCROLL, SB_TOP, 0);
    expectFrameAtTop("after a scroll");
    ReleaseDC(scale_, stripDC);
}

TEST_F(MainWindowTest, TheWorstBlockItemSwitchesTheStripAndIsKeptUnderWindow) {
    std::vector<TScanRecord> records = Records(100000, 1000);
    // Every 997th record from 0 on, 101 in all. A lone slow block among many fast ones takes a
    // small part of a stacked bar but decides the colour when the worst block counts, which is
    // what makes the two styles differ.
    for (size_t i = 0; i < records.size(); i += 997) records[i].Time = 900000;  // a scatter of slow blocks
    Show(records);
    const HMENU menu = GetMenu(MainWindow);
    EXPECT_EQ(MenuText(CMD_STRIP_WORST_BLOCK), L"Полоса: &худший блок");
    EXPECT_FALSE(GetMenuState(menu, CMD_STRIP_WORST_BLOCK, MF_BYCOMMAND) & MF_CHECKED);
    const std::vector<uint8_t> stacked = PaintedStrip(scale_, ShownLog().Log, TStripStyle::Stacked);
    const std::vector<uint8_t> worst = PaintedStrip(scale_, ShownLog().Log, TStripStyle::WorstBlock);
    // If both styles gave the same picture for this log, the checks that follow could not tell
    // which one is shown. The test stops here instead of passing for nothing.
    ASSERT_NE(stacked, worst);
    EXPECT_EQ(StripPixels(scale_), stacked) << "stacked bars at first";

    Command(CMD_STRIP_WORST_BLOCK);
    EXPECT_TRUE(GetMenuState(menu, CMD_STRIP_WORST_BLOCK, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(StripPixels(scale_), worst);
    DestroyWindow(MainWindow);
    uint32_t kept = 0;
    {
        const TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, (std::string(ConfigKeyPath) + "\\Window").c_str()));
        ASSERT_TRUE(key.get());
        ASSERT_TRUE(QueryDWord(key.get(), "StripWorstBlock", kept));
    }
    EXPECT_EQ(kept, 1u);

    CreateMainWindow();
    // The menu is asked for again: the handle in menu belonged to the first window and was
    // destroyed with it.
    EXPECT_TRUE(GetMenuState(GetMenu(MainWindow), CMD_STRIP_WORST_BLOCK, MF_BYCOMMAND) & MF_CHECKED)
        << "the next start keeps the choice";
    EXPECT_EQ(StripPixels(scale_), worst);
    Command(CMD_STRIP_WORST_BLOCK);
    EXPECT_FALSE(GetMenuState(GetMenu(MainWindow), CMD_STRIP_WORST_BLOCK, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(StripPixels(scale_), stacked);
}

}  // namespace

namespace {

// What the latency pane was given, in order: false for "being counted", true for zones.
std::vector<bool> PaneZonesGiven;
WNDPROC PaneProc;

// Notes whether zones came with the message: a null parameter tells the pane that they are still
// being counted. The message is handed on afterwards, so the pane works as without the spy.
LRESULT CALLBACK SpyPane(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LATENCYGRAPH_SETZONES) PaneZonesGiven.push_back(lParam != 0);
    return CallWindowProcW(PaneProc, window, message, wParam, lParam);
}

class MainWindowLatencyTest : public MainWindowTest {
protected:
    // 1000 records: fast, a slow band from 400 to 499, every 97th unreadable.
    void ShowBand() {
        // The band comes before the test for unreadable blocks, so record 485, a multiple of 97
        // inside it, is slow and readable. That leaves ten unreadable ones. The times in the band
        // are about 80 ms against about 1 ms elsewhere.
        std::vector<TScanRecord> records(1000);
        for (int64_t i = 0; i < 1000; ++i)
            records[size_t(i)] = {256 * i, i >= 400 && i < 500 ? 80000 + i
                                           : i % 97 == 0       ? UnreadableBlockTime
                                                               : 1000 + i % 50};
        Show(records);
        pane_ = GetDlgItem(MainWindow, IDC_LATENCY_GRAPH);
        PaneZonesGiven.clear();
        // The spy comes after Show, so zones that arrived with the first pass may be missing from
        // the list. Tests wait for the pane's text instead and clear the list before the action
        // they examine.
        PaneProc = WNDPROC(SetWindowLongPtrW(pane_, GWLP_WNDPROC, LONG_PTR(SpyPane)));
    }
    std::wstring PaneLine() const { return WideWindowText(pane_); }
    // Its own style: the main window of these tests is never made visible.
    bool PaneShown() const { return (GetWindowLongW(pane_, GWL_STYLE) & WS_VISIBLE) != 0; }
    bool WaitForZones() {
        // Compares the beginning of the line, since what follows the number of zones depends on
        // the log.
        return WaitUntil([&] { return PaneLine().rfind(L"Зон: 200", 0) == 0; });
    }
    RECT Placed(int id) const {
        RECT rect = {};
        GetWindowRect(GetDlgItem(MainWindow, id), &rect);
        // A RECT is handled as two points, hence the count of 2. Positions relative to the window
        // don't change when it is moved, so places from two windows can be compared.
        MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    bool MenuChecked() const {
        return (GetMenuState(GetMenu(MainWindow), CMD_LATENCY_GRAPH, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    uint32_t KeptChoice() const {
        const TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, (std::string(ConfigKeyPath) + "\\Window").c_str()));
        // Neither 0 nor 1, so that a missing value matches none of the expected choices.
        uint32_t shown = 7;
        if (key.get()) QueryDWord(key.get(), "LatencyGraph", shown);
        return shown;
    }

    HWND pane_ = nullptr;
};

TEST_F(MainWindowLatencyTest, ThePaneNamesEachZoneAsZelkstatCountsIt) {
    ShowBand();
    ASSERT_TRUE(WaitForZones()) << NarrowFrom(PaneLine(), CP_UTF8);
    const std::vector<TLatencyZone> zones =
        LatencyZones(records_.data(), int32_t(records_.size()), DefaultZoneCount, 1);
    const std::wstring separator = WideFrom(UserDecimalSeparator(), CP_ACP);
    RECT client = {};
    GetClientRect(pane_, &client);
    std::vector<bool> named(zones.size());
    // Moves the pointer over the pane pixel by pixel and compares the line with the zone that the
    // pane says is under it. Some positions belong to no zone and are skipped; the count after the
    // loop makes sure that no zone was left out.
    for (int x = 0; x < client.right; ++x) {
        SendMessageW(pane_, WM_MOUSEMOVE, 0, MAKELPARAM(x, client.bottom / 2));
        const int32_t zone = HoveredZoneOf(pane_);
        if (zone < 0) continue;
        named[size_t(zone)] = true;
        ASSERT_EQ(PaneLine(), ZoneFiguresText(zones[size_t(zone)], separator)) << "zone " << zone;
    }
    EXPECT_EQ(std::count(named.begin(), named.end(), true), int(zones.size())) << "every zone is under some x";
    // With 200 zones for 1000 records a zone has five. Zone 82 holds records 410 to 414, inside
    // the slow band, with times from 80410 to 80414, so its median must begin with 80.
    EXPECT_NE(ZoneFiguresText(zones[82], separator).find(L"медиана 80"), std::wstring::npos) << "the band";
}

TEST_F(MainWindowLatencyTest, NewBoundsCountTheZonesAgainAfterThePass) {
    ShowBand();
    ASSERT_TRUE(WaitForZones());
    PaneZonesGiven.clear();
    WithModalScript({FirstBoundFourAndOk}, [&] { Command(CMD_SETTINGS); });
    ASSERT_TRUE(WaitForZones());
    // The old zones have to be withdrawn before the new ones come. A single true would mean that
    // the pane went on showing figures of the old bounds while the count ran.
    EXPECT_EQ(PaneZonesGiven, (std::vector<bool>{false, true})) << "being counted, then the zones";
}

TEST_F(MainWindowLatencyTest, TheMenuHidesThePaneTheMapTakesItsRoomAndTheChoiceIsKept) {
    ShowBand();
    const RECT map = Placed(IDC_BLOCK_VIEW), strip = Placed(IDC_SCALE_VIEW), pane = Placed(IDC_LATENCY_GRAPH);
    ASSERT_TRUE(PaneShown()) << "shown at first";
    EXPECT_TRUE(MenuChecked());
    EXPECT_GT(strip.top, map.bottom);
    EXPECT_GT(pane.top, strip.bottom);
    EXPECT_EQ(MenuText(CMD_LATENCY_GRAPH), L"&График задержек");

    Command(CMD_LATENCY_GRAPH);
    EXPECT_FALSE(PaneShown());
    EXPECT_FALSE(MenuChecked());
    const RECT tallMap = Placed(IDC_BLOCK_VIEW), lowStrip = Placed(IDC_SCALE_VIEW);
    // The strip keeps its height and moves down to where the pane ended, and the map grows by the
    // same distance. If the strip had ended at 400 and the pane at 500, the map would end 100
    // lower.
    EXPECT_EQ(lowStrip.bottom, pane.bottom) << "the strip at the room's bottom";
    EXPECT_EQ(tallMap.bottom, map.bottom + (pane.bottom - strip.bottom));
    RECT client = {};
    GetClientRect(view_, &client);
    EXPECT_EQ(Layout().ViewHeight, client.bottom) << "the map's picture follows its size";
    EXPECT_GT(Layout().VisibleRows, 0);

    DestroyWindow(MainWindow);
    EXPECT_EQ(KeptChoice(), 0u);
    // Creates a new window and takes its pane into pane_; the old handle died with the first
    // window. The pane must start hidden from the stored choice.
    ShowBand();
    EXPECT_FALSE(PaneShown()) << "hidden after a restart";
    EXPECT_FALSE(MenuChecked());
    EXPECT_EQ(Placed(IDC_BLOCK_VIEW).bottom, tallMap.bottom);

    Command(CMD_LATENCY_GRAPH);
    EXPECT_TRUE(PaneShown());
    EXPECT_TRUE(MenuChecked());
    EXPECT_EQ(Placed(IDC_BLOCK_VIEW).bottom, map.bottom);
    EXPECT_EQ(Placed(IDC_LATENCY_GRAPH).bottom, pane.bottom);
    DestroyWindow(MainWindow);
    EXPECT_EQ(KeptChoice(), 1u);
}

}  // namespace

namespace {

// A control's place in the main window's client area.
RECT PlaceOf(int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(MainWindow, id), &rect);
    MapWindowPoints(nullptr, MainWindow, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE OuterSize() {
    RECT outer = {};
    GetWindowRect(MainWindow, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

const TDIB8Picture& PictureIn(HWND window) {
    // The same flush as in PictureOf, for the same reason: the bits are read from memory, past
    // GDI. The reference is to the window's live picture, so after a resize it should be asked for
    // again.
    GdiFlush();
    return *WindowRecord<TPictureWindowData>(window)->Picture;
}

// The strip's picture is the one a count of the whole log gives at its width.
bool StripIsWhole(HWND strip, const TScanLog& log, const TCategoryBounds& bounds) {
    // Answers with a bool instead of failing, so that WaitUntil can poll it while the strip is
    // being counted for a new width.
    const TIndexCanvas canvas = FlushedCanvas(PictureIn(strip));
    std::vector<uint8_t> bits(size_t(canvas.Stride) * size_t(canvas.Height));
    const TIndexCanvas reference = {bits.data(), canvas.Stride, canvas.Width, canvas.Height};
    FillIndexRect(reference, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    PaintStrip(reference, log.Records, log.RecordCount, bounds, TStripStyle::Stacked);
    return std::memcmp(canvas.Bits, bits.data(), bits.size()) == 0;
}

uint32_t WindowValue(const char* name) {
    TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, WindowKeyPath));
    // Stands for a value that isn't there. It equals none of the numbers the tests expect, while 0
    // would be a valid answer for several of the names.
    uint32_t value = 0xDEADBEEF;
    if (key.get()) QueryDWord(key.get(), name, value);
    return value;
}

void DestroyMainWindow() {
    DestroyWindow(MainWindow);
    MSG quit;
    // The closing window leaves WM_QUIT for the thread. Taken out here, it can't end the message
    // loops of the window that the same test opens next.
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace

TEST_F(MainWindowTest, ALargerWindowGivesTheMapAndStripTheRoomAndMovesThePanelWhole) {
    Show(Records(200000, 1000));
    ScrollTo(9);
    const int32_t firstShown = 9 * Layout().BlocksPerRow;
    const int panel[] = {IDC_HEADER_EDIT, IDC_TOTAL, CMD_FIND_6, IDC_TOP_LBA, IDC_SELECTED_LBA, IDC_SELECTED_COLOR};
    std::vector<RECT> panelBefore;
    for (int id : panel) panelBefore.push_back(PlaceOf(id));
    const RECT map = PlaceOf(IDC_BLOCK_VIEW), strip = PlaceOf(IDC_SCALE_VIEW);
    // No place is stored yet, so the window has opened at the size of its template. Further down
    // the same size is expected as the smallest.
    const SIZE smallest = OuterSize();
    const int32_t perRowBefore = Layout().BlocksPerRow, rowsBefore = Layout().VisibleRows;

    SetWindowPos(MainWindow, nullptr, 0, 0, smallest.cx + 300, smallest.cy + 150,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT bigMap = PlaceOf(IDC_BLOCK_VIEW), bigStrip = PlaceOf(IDC_SCALE_VIEW);
    EXPECT_EQ(bigMap.right - map.right, 300);  // within the 1280 x 1024 screen of the tests
    EXPECT_EQ(bigMap.bottom - map.bottom, 150);
    EXPECT_EQ(bigStrip.top - strip.top, 150);
    EXPECT_EQ(bigStrip.right - bigStrip.left, bigMap.right - bigMap.left) << "the strip is as wide as the map";
    EXPECT_EQ(bigStrip.bottom - bigStrip.top, strip.bottom - strip.top);
    for (size_t i = 0; i < std::size(panel); ++i) {
        const RECT now = PlaceOf(panel[i]);
        // The panel moves right by the width gained and not down at all. Both sides are compared,
        // so a control that had been stretched would fail.
        EXPECT_EQ(now.left - panelBefore[i].left, 300) << panel[i];
        EXPECT_EQ(now.right - panelBefore[i].right, 300) << panel[i];
        EXPECT_EQ(now.top, panelBefore[i].top) << panel[i];
        EXPECT_EQ(now.bottom, panelBefore[i].bottom) << panel[i];
    }
    RECT client = {};
    GetClientRect(view_, &client);
    EXPECT_EQ(PictureIn(view_).BoundsRect.right, client.right) << "a picture of the client's size";
    EXPECT_EQ(PictureIn(view_).BoundsRect.bottom, client.bottom);
    EXPECT_EQ(Layout().BlocksPerRow, client.right / 6);
    EXPECT_GT(Layout().BlocksPerRow, perRowBefore);
    EXPECT_GT(Layout().VisibleRows, rowsBefore);
    // The first block shown may now lie anywhere in the top row. If rows went from 60 to 110
    // blocks, block 540 would be in row 4, which runs from 440 to 549.
    const int32_t top = Layout().TopRow * Layout().BlocksPerRow;
    EXPECT_LE(top, firstShown);
    EXPECT_GT(top + Layout().BlocksPerRow, firstShown) << "the first block stays in the top row";
    EXPECT_EQ(Text(IDC_TOP_LBA), std::to_string(records_[size_t(top)].Lba)) << "\"Окно:\" follows";

    // The strip is counted again for its width; the counts stay as they are.
    RECT stripClient = {};
    GetClientRect(scale_, &stripClient);
    EXPECT_EQ(PictureIn(scale_).BoundsRect.right, stripClient.right);
    // The width of the strip decides how many records a column stands for, so its columns are
    // counted anew in the background and the picture is right some time after the resize.
    EXPECT_TRUE(WaitUntil([&] { return StripIsWhole(scale_, ShownLog().Log, ShownSettings().Scheme.Bounds); }));
    EXPECT_EQ(Text(IDC_TOTAL), "200000");
    EXPECT_EQ(Text(IDC_COUNT_1), "200000");
    EXPECT_EQ(Caption(), std::string("scan1.bin - ") + ProgramTitle);

    // Asks for far less than the window allows. It has to stop at its smallest size, where the map
    // is back at its first width.
    SetWindowPos(MainWindow, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(OuterSize().cx, smallest.cx) << "the template's size is the smallest";
    EXPECT_EQ(OuterSize().cy, smallest.cy);
    EXPECT_EQ(PlaceOf(IDC_BLOCK_VIEW).right, map.right);

    ShowWindow(MainWindow, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(MainWindow));
    GetClientRect(MainWindow, &client);
    for (int id : panel) EXPECT_LE(PlaceOf(id).right, client.right) << "the panel whole: " << id;
    EXPECT_TRUE(WaitUntil([&] { return StripIsWhole(scale_, ShownLog().Log, ShownSettings().Scheme.Bounds); }));
}

TEST_F(MainWindowTest, ThePlaceIsKeptAtExitUnderItsOwnSubkeyAndComesBack) {
    Show(Records(1000, 1000));
    const SIZE smallest = OuterSize();
    SetWindowPos(MainWindow, nullptr, 40, 30, smallest.cx + 200, smallest.cy + 100, SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyMainWindow();
    EXPECT_EQ(WindowValue("Left"), 40u);
    EXPECT_EQ(WindowValue("Top"), 30u);
    // The outer size is stored, frame included, which is the size SetWindowPos was given.
    EXPECT_EQ(WindowValue("Width"), uint32_t(smallest.cx + 200));
    EXPECT_EQ(WindowValue("Height"), uint32_t(smallest.cy + 100));
    EXPECT_EQ(WindowValue("Maximized"), 0u);
    EXPECT_EQ(ReadConfigValues().count("Left"), 0u) << "the main key keeps only the settings";

    Show(Records(1000, 1000));
    RECT place = {};
    GetWindowRect(MainWindow, &place);
    EXPECT_EQ(place.left, 40);
    EXPECT_EQ(place.top, 30);
    EXPECT_EQ(OuterSize().cx, smallest.cx + 200);
    EXPECT_FALSE(IsWindowVisible(MainWindow)) << "shown by the message loop, as before";
    ShowWindow(MainWindow, SW_MAXIMIZE);
    DestroyMainWindow();
    // True is stored with all its bits set and not as 1, so a reader must test for nonzero.
    EXPECT_EQ(WindowValue("Maximized"), 0xFFFFFFFFu);

    Show(Records(1000, 1000));
    EXPECT_TRUE(IsZoomed(MainWindow));
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(MainWindow, &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, 40) << "the restored place under the maximized one";
    ShowWindow(MainWindow, SW_RESTORE);
    EXPECT_EQ(OuterSize().cx, smallest.cx + 200) << "the restore box gives it back";
    EXPECT_EQ(OuterSize().cy, smallest.cy + 100);
    // Maximized again before it closes, so the stored place is that of a maximized window. The
    // false written below therefore really changes something.
    ShowWindow(MainWindow, SW_MAXIMIZE);
    DestroyMainWindow();

    // Its monitor gone: on the primary one, at its size.
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, WindowKeyPath));
    // Written after the window has closed, since it stores its own place as it goes. So far to the
    // right there is no monitor, and the window must come up on the primary one without losing its
    // size.
    WriteInteger(key.get(), "Left", 30000);
    WriteBool(key.get(), "Maximized", false);
    Show(Records(1000, 1000));
    // With this flag the function returns null for a window that touches no monitor, instead of
    // the nearest one.
    EXPECT_TRUE(MonitorFromWindow(MainWindow, MONITOR_DEFAULTTONULL)) << "on a monitor";
    GetWindowRect(MainWindow, &place);
    EXPECT_GE(place.left, 0);
    EXPECT_LE(place.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(OuterSize().cx, smallest.cx + 200);
}

TEST_F(MainWindowSearchTest, EveryRoadToABlockSelectsItAndFramesItOverTheMap) {
    ShowLongLog();
    Put(50, 7, 600000);
    ShowWindow(MainWindow, SW_SHOWNA);
    const HDC dc = WindowRecord<TPictureWindowData>(view_)->WindowDC;
    const uint32_t frame = FrameColorAgainst(ShownSettings().Scheme.Colors.data(), CategoryCount);
    // The frame lies two pixels around the square on the window; the picture keeps the map.
    const auto expectFrame = [&](int32_t index, bool framed, const char* what) {
        const TMapLayout layout = Layout();
        // The square takes the pixels x to x + 4 and the gap is x + 5. The frame is two pixels
        // wide, so x + 6, y + 6 is already the first pixel of the block diagonally below. There
        // the window shows the frame, while the picture must still hold that neighbour's category.
        const int x = index % layout.BlocksPerRow * 6, y = (index / layout.BlocksPerRow - layout.TopRow) * 6;
        EXPECT_EQ(GetPixel(dc, x - 1, y + 2) == frame, framed) << what << ": left";
        EXPECT_EQ(GetPixel(dc, x + 6, y + 6) == frame, framed) << what << ": bottom right";
        EXPECT_EQ(GetPixel(dc, x + 2, y + 2), COLORREF(ShownSettings().Scheme.Colors[0]))
            << what << ": the square keeps its colour";
        EXPECT_EQ(PictureIn(view_).Bits[(y + 6) * PictureIn(view_).Stride + x + 6], ClassifyTime(1000, DefaultBounds))
            << what << ": the picture is the map's";
    };

    ScrollTo(0);
    ASSERT_TRUE(Key(VK_F6));
    const int32_t found = 50 * Layout().BlocksPerRow + 7;
    EXPECT_EQ(Text(IDC_SELECTED_LBA), LbaOf(50, 7)) << "F6 selects the block it found";
    // The found row is now the top one, so its squares begin at y = 0 and the point 2 pixels in is
    // inside the square. It has the sixth colour, which is why expectFrame, made for squares of
    // the first, isn't used here.
    EXPECT_EQ(GetPixel(dc, (found % Layout().BlocksPerRow) * 6 + 2, 2), COLORREF(ShownSettings().Scheme.Colors[5]));
    EXPECT_EQ(GetPixel(dc, (found % Layout().BlocksPerRow) * 6 - 1, 2), frame);

    const int32_t target = 51 * Layout().BlocksPerRow + 20;
    WithModalScript({[&] {
                        HWND dialog = ActiveWindowCaptioned("Перейти к LBA");
                        if (!dialog) return false;
                        // The dialog is given the LBA and not the index, so the window has to find
                        // the block by itself.
                        SetDlgItemTextA(dialog, IDC_GOTO_LBA_EDIT, std::to_string(records_[size_t(target)].Lba).c_str());
                        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        return true;
                    }},
                    [&] { Command(CMD_GOTO_LBA); });
    EXPECT_EQ(Text(IDC_SELECTED_LBA), std::to_string(records_[size_t(target)].Lba));
    expectFrame(target, true, "after Go to LBA");
    EXPECT_NE(GetPixel(dc, (found % Layout().BlocksPerRow) * 6 - 1, 2), frame) << "the old frame is gone";

    const int32_t clicked = 52 * Layout().BlocksPerRow + 3;
    // One pixel inside the square at column 3 of row 52. The row is counted from the top row in
    // view, since mouse positions are relative to the control.
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 * 6 + 1, (52 - Layout().TopRow) * 6 + 1));
    EXPECT_EQ(Text(IDC_SELECTED_LBA), std::to_string(records_[size_t(clicked)].Lba));
    expectFrame(clicked, true, "after a click");
    // Selecting a block has to wipe the frame of the one before. The map's pixels under it come
    // back from the picture, which the frame never touched.
    expectFrame(target, false, "the block selected before");

    ScrollTo(0);
    HWND box = GetDlgItem(MainWindow, CMD_FIND_6);
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Text(IDC_SELECTED_LBA), LbaOf(50, 7)) << "a colour box selects what it found";
}

TEST_F(MainWindowTest, EveryMenuItemHasAnAccessKeyOfItsOwnInItsMenu) {
    Show({{1, 3500}});
    // A std::function, because the check calls itself for the menus inside a menu and a plain
    // lambda has no name for itself. Each call has its own set of keys: the same letter may serve
    // in two different menus but not twice in one.
    std::function<void(HMENU, const std::string&)> check = [&](HMENU menu, const std::string& where) {
        std::set<wchar_t> keys;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[256] = {};
            GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
            const std::wstring item = text;
            if (item.empty()) continue;  // a separator
            const size_t amp = item.find(L'&');
            ASSERT_TRUE(amp != std::wstring::npos && amp + 1 < item.size()) << where << " item " << i;
            // insert reports false for a letter that is there already. Upper and lower case count
            // as one, since Windows doesn't tell them apart in access keys.
            EXPECT_TRUE(keys.insert(towlower(item[amp + 1])).second) << where << " item " << i << ": a key used twice";
            if (HMENU sub = GetSubMenu(menu, i)) check(sub, where + "/" + std::to_string(i));
        }
    };
    check(GetMenu(MainWindow), "menu bar");
}
