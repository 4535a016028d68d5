#include "main_window.h"

#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "terms_dialog.h"
#include "background_pass.h"
#include "block_clipboard.h"
#include "categories.h"
#include "category_presentation.h"
#include "category_resources.h"
#include "code_page_text.h"
#include "difference_view.h"
#include "file_drop.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "progress_dialog.h"
#include "recent_logs.h"
#include "resource_ids.h"
#include "save_commands.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "shared_resources.h"
#include "about_dialog.h"
#include "error_box.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"
#include "navigation.h"
#include "open_log_dialog.h"
#include "window_record.h"

namespace {

// One group of block fields: "Курсор:" or "Выбран:".
struct TBlockFields {
    HWND Lba;
    HWND Time;
    HWND Color;  // a colour box
    int32_t Index = -1;  // the block shown, or -1
};

// The rows of the category panel, one entry per category.
struct TCategoryRow {
    HWND Label;
    HWND Color;
    HWND Count;
    HWND Share;
};

// What the main window keeps: made at WM_INITDIALOG, reached through
// DWLP_USER, gone with the window.
struct TMainWindowState {
    // The controls, taken at initialisation; the dialog owns them.
    HWND BlockView = nullptr, ScaleView = nullptr, HeaderEdit = nullptr, TotalField = nullptr;
    HMENU MenuBar = nullptr;
    TBlockFields HoverFields = {}, SelectedFields = {};
    TCategoryRow CategoryRows[CategoryCount] = {};
    // The counts of the open log so far, as the pass gives them.
    TCategoryCounts ShownCounts = {};
    const TCategoryPresentation Categories{ShownCounts};
    // What the window shows of the open log: its categories, or the
    // difference while it is shown. Never null.
    const TPresentation* Presentation = &Categories;
    // The counts and the strip come from a pass in the background; until its
    // first progress the counts are 0 and the strip is empty. The pass starts
    // from the queue, so that the window is shown before its threads take the
    // processors and the medium.
    bool PassStartPosted = false;
    // A close from outside (WM_CLOSE, the exit command posted) while a modal
    // dialog or box is up, which disables the window, waits for its end: the
    // window destroyed under the modal loop would take the loop's windows with it.
    bool ExitDeferred = false;
    // The path chosen last in an open dialog, the log's or the comparison's:
    // the next one starts there. Empty: the current folder.
    std::wstring LastChoice;
};

TMainWindowState* StateOf(HWND window) {
    return reinterpret_cast<TMainWindowState*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The state of the main window while it exists; the handlers run only then.
TMainWindowState& State() { return *StateOf(MainWindow); }

const int ColorBoxIds[CategoryCount] = {CMD_FIND_1, CMD_FIND_2, CMD_FIND_3, CMD_FIND_4, CMD_FIND_5, CMD_FIND_6};
const int CountFieldIds[CategoryCount] = {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3, IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6};
const int LabelFieldIds[CategoryCount] = {IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3, IDC_LABEL_4, IDC_LABEL_5, IDC_LABEL_6};
const int ShareFieldIds[CategoryCount] = {IDC_SHARE_1, IDC_SHARE_2, IDC_SHARE_3, IDC_SHARE_4, IDC_SHARE_5, IDC_SHARE_6};

void SetNumber(HWND field, long long value) { SetWindowTextA(field, std::to_string(value).c_str()); }

void SetBoxColor(HWND box, COLORREF color) { SendMessageA(box, COLORBOX_SETCOLOR, color, 0); }

// The presentation's caption, given the open log's own.
void SetCaption(const std::wstring& logCaption) {
    SetWindowTextW(MainWindow, State().Presentation->Caption(logCaption).c_str());
}

void UpdateCaption() { SetCaption(MainWindowCaption(OpenLogPath())); }

void UpdateCounts() {
    for (int i = 0; i < CategoryCount; ++i) {
        const TPanelRow row = State().Presentation->PanelRow(i);
        SetNumber(State().CategoryRows[i].Count, row.Count);
        SetWindowTextA(State().CategoryRows[i].Share, row.Share.c_str());
    }
}

void ShowPanelRow(const TCategoryRow& fields, const TPanelRow& row) {
    for (HWND field : {fields.Label, fields.Color, fields.Count, fields.Share})
        ShowWindow(field, row.Visible ? SW_SHOWNA : SW_HIDE);
    SetWindowTextW(fields.Label, row.Label.c_str());
    SetBoxColor(fields.Color, row.Color);
    SetNumber(fields.Count, row.Count);
    SetWindowTextA(fields.Share, row.Share.c_str());
}

void UpdateStatsPanel() {
    // The sixth item, "&6: больше", never changes.
    for (int n = 1; n < CategoryCount; ++n) {
        const std::wstring item = State().Presentation->SearchItem(n);
        const UINT command = CMD_FIND_1 - 1 + n;
        if (!item.empty()) ModifyMenuW(State().MenuBar, command, MF_BYCOMMAND | MF_STRING, command, item.c_str());
    }
    for (int i = 0; i < CategoryCount; ++i) ShowPanelRow(State().CategoryRows[i], State().Presentation->PanelRow(i));
    SetNumber(State().TotalField, State().Presentation->PanelTotal());
}

void StartCounting() {
    StopLogPass();
    State().ShownCounts = {};
    SendMessageA(State().ScaleView, SCALEVIEW_SHOWCOLUMNS, 0, 0);
    SetCaption(CountingCaption(OpenLogPath(), 0, OpenLog.Log.RecordCount));
    if (!State().PassStartPosted) State().PassStartPosted = PostMessageA(MainWindow, WM_PASS_START, 0, 0) != FALSE;
}

// The pass's progress is shown this often, on the window's timer: input and
// painting come first, and a slow medium's pass shows its steps all the same.
constexpr UINT PassProgressMs = 50;

void OnPassStart() {
    State().PassStartPosted = false;
    RECT strip = {};
    GetClientRect(State().ScaleView, &strip);
    StartLogPass(MainWindow, strip.right);
    SetTimer(MainWindow, TIMER_PASS_PROGRESS, PassProgressMs, nullptr);
}

// The pass's state so far: the counts of its done chunks, the strip's final
// columns, the percent in the caption; at the end, the plain caption.
void ShowPassState(TOpenPass& pass, bool done) {
    State().ShownCounts = pass.Counts();
    UpdateCounts();
    // A strip in another presentation's paint keeps the columns for its next redraw.
    SendMessageA(State().ScaleView, SCALEVIEW_SHOWCOLUMNS, WPARAM(pass.FinishedColumns()), LPARAM(pass.Columns()));
    if (done) UpdateCaption();
    else SetCaption(CountingCaption(OpenLogPath(), pass.RecordsDone(), OpenLog.Log.RecordCount));
}

void OnPassProgress() {
    if (TOpenPass* pass = RunningPass()) ShowPassState(*pass, false);
}

// A failed read ends the program with its message (through the message
// loop's owner): nothing the window shows would still be true.
void OnPassDone(WPARAM generation) {
    TOpenPass* pass = FinishLogPass(generation);
    if (!pass) return;  // of a pass stopped since
    KillTimer(MainWindow, TIMER_PASS_PROGRESS);
    ShowPassState(*pass, true);
}

// A group of block fields shows record index, or nothing (and black) for -1.
void ShowBlockInfo(TBlockFields& fields, int32_t index) {
    fields.Index = index;
    const TBlockText text = index >= 0 ? State().Presentation->Block(index) : TBlockText();
    SetWindowTextA(fields.Lba, text.Lba.c_str());
    SetWindowTextW(fields.Time, text.Time.c_str());
    SetBoxColor(fields.Color, text.Color);
}

// The panel, the views and the caption show presentation from now on; the
// block fields stay until the next report of the map.
void ShowPresentation(const TPresentation& presentation) {
    State().Presentation = &presentation;
    UpdateStatsPanel();
    SendMessageA(State().BlockView, VIEW_SETPAINT, 0, LPARAM(presentation.Paint()));
    SendMessageA(State().ScaleView, SCALEVIEW_SETPAINT, 0, LPARAM(presentation.Paint()));
    UpdateCaption();
}

// The open log's categories, as after opening it.
void ShowCategories() {
    ShowPresentation(State().Categories);
    ShowBlockInfo(State().HoverFields, -1);
    ShowBlockInfo(State().SelectedFields, -1);
}

void ShowDifferenceChange(TDifferenceChange change) {
    switch (change) {
        case TDifferenceChange::Shown: ShowPresentation(*DifferencePresentation()); break;
        case TDifferenceChange::Left: ShowCategories(); break;
        case TDifferenceChange::None: break;
    }
}

void ShowError(const std::exception& error) { ShowMessageBox(MainWindow, ErrorText(error)); }

// A comparison whose earlier log failed is left, and its message names that
// log; the open log is shown as before and the program goes on.
void OnDifferenceDone(WPARAM generation) {
    TDifferenceChange change;
    try {
        change = FinishDifference(generation);
    } catch (const std::exception& error) {
        ShowCategories();
        ShowError(error);
        return;
    }
    ShowDifferenceChange(change);
}

void TakeControls(HWND window) {
    State().BlockView = GetDlgItem(window, IDC_BLOCK_VIEW);
    State().ScaleView = GetDlgItem(window, IDC_SCALE_VIEW);
    State().HeaderEdit = GetDlgItem(window, IDC_HEADER_EDIT);
    State().MenuBar = GetMenu(window);
    State().HoverFields = {GetDlgItem(window, IDC_HOVER_LBA), GetDlgItem(window, IDC_HOVER_TIME),
                   GetDlgItem(window, IDC_HOVER_COLOR)};
    State().SelectedFields = {GetDlgItem(window, IDC_SELECTED_LBA), GetDlgItem(window, IDC_SELECTED_TIME),
                      GetDlgItem(window, IDC_SELECTED_COLOR)};
    State().TotalField = GetDlgItem(window, IDC_TOTAL);
}

void TakeCategoryRows(HWND window) {
    for (int i = 0; i < CategoryCount; ++i)
        State().CategoryRows[i] = {GetDlgItem(window, LabelFieldIds[i]), GetDlgItem(window, ColorBoxIds[i]),
                           GetDlgItem(window, CountFieldIds[i]), GetDlgItem(window, ShareFieldIds[i])};
}

// The open log joins the recent logs: its file's own path.
void NoteOpenLog() { NoteRecentLog(OpenLogPath()); }

BOOL OnInitDialog(HWND window, const std::wstring* chosenAtStart) {
    // The window is still invisible here; RunMessageLoop shows it afterwards.
    MainWindow = window;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(new TMainWindowState));
    if (chosenAtStart) State().LastChoice = *chosenAtStart;
    UpdateCaption();
    if (Settings.FirstRun) ShowTermsDialog(window);  // before the window is ever visible
    SendMessageA(GetDlgItem(window, IDC_BLOCK_VIEW), VIEW_RELAYOUT, 0, 0);
    TakeControls(window);
    LoadRecentLogs(GetSubMenu(State().MenuBar, 0));
    NoteOpenLog();
    DragAcceptFiles(window, TRUE);
    SetWindowTextA(State().HeaderEdit, OpenLog.Log.HeaderText.c_str());
    TakeCategoryRows(window);
    StartCounting();
    UpdateStatsPanel();
    return TRUE;  // the dialog manager focuses the first tab stop, the block map
}

// The whole window shows the open log anew, from its first row.
void ShowNewLog() {
    SetWindowTextA(State().HeaderEdit, OpenLog.Log.HeaderText.c_str());
    StartCounting();
    UpdateStatsPanel();
    SendMessageA(State().BlockView, VIEW_RELAYOUT, VIEW_FROM_FIRST_ROW, 0);
    // The block fields described blocks of the previous log.
    ShowTopLba(State().BlockView, 0);
    ShowBlockInfo(State().HoverFields, -1);
    ShowBlockInfo(State().SelectedFields, -1);
}

// Opens the log at path in place of the open one, which stays open and
// shown when path cannot be read. False after the message.
bool OpenLogFile(const std::wstring& path) {
    ShowDifferenceChange(LeaveDifferenceView());  // before the log it compares against may be released
    try {
        // A save reads the open log; the progress dialog keeps the window disabled meanwhile.
        if (BackgroundJobRunning()) throw std::runtime_error("Лог нельзя сменить, пока идёт сохранение.");
        ReplaceScanLog(path, StopLogPass);  // the old log's pass ends before its mapping
        ShowNewLog();
        NoteOpenLog();
        return true;
    } catch (const std::exception& error) {
        // The previous log is still open and shown: nothing was replaced.
        ShowError(error);
        return false;
    }
}

void OpenLogCommand() {
    const std::wstring path = ChooseLogFile(MainWindow, State().LastChoice);
    if (path.empty()) return;
    State().LastChoice = path;
    OpenLogFile(path);
}

// A recent log that no longer opens leaves the list.
void OpenRecentCommand(int command) {
    const std::wstring path = RecentLogPath(command);
    if (!path.empty() && !OpenLogFile(path)) ForgetRecentLog(path);
}

void OnDropFiles(HDROP drop) {
    const std::wstring path = TakeFirstDroppedFile(drop);
    if (!path.empty()) OpenLogFile(path);
}

// The selected block, else the one under the pointer, else -1.
int32_t CopiedBlock() { return State().SelectedFields.Index >= 0 ? State().SelectedFields.Index : State().HoverFields.Index; }

// The open log is counted anew under the new bounds, and so is a difference being shown.
void SettingsCommand() {
    SuspendDifference();
    if (const std::optional<TViewerSettings> chosen = ShowSetupDialog(MainWindow, Settings)) {
        Settings = *chosen;
        RebuildCategoryResources();
        SendMessageA(State().ScaleView, SCALEVIEW_PALETTECHANGED, 0, 0);
        StartCounting();
        UpdateStatsPanel();
        SendMessageA(State().BlockView, VIEW_PALETTECHANGED, 0, 0);
        SendMessageA(State().BlockView, VIEW_RELAYOUT, 0, 0);
    }
    ResumeDifference();
}


void ExitCommand() {
    if (IsWindowEnabled(MainWindow)) {
        DestroyWindow(MainWindow);
        return;
    }
    State().ExitDeferred = true;
}

// Posted, so that the exit comes once the modal loop that enabled the window has returned.
void OnEnable(bool enabled) {
    if (!enabled || !State().ExitDeferred) return;
    State().ExitDeferred = false;
    PostMessageA(MainWindow, WM_COMMAND, CMD_EXIT, 0);
}

// Menu items, accelerators and the legend's colour boxes share these numbers.
void OnCommand(int command) {
    switch (command) {
        case CMD_EXIT: ExitCommand(); break;
        case CMD_OPEN: OpenLogCommand(); break;
        case CMD_SAVE_REPORT: SaveReportCommand(MainWindow); break;
        case CMD_SAVE_PICTURE: SavePictureCommand(MainWindow); break;
        case CMD_SAVE_SLOW: SaveSlowBlocksCommand(MainWindow); break;
        case CMD_ZOOM_IN: ZoomBy(State().BlockView, +1); break;
        case CMD_ZOOM_OUT: ZoomBy(State().BlockView, -1); break;
        case CMD_FIND_1:
        case CMD_FIND_2:
        case CMD_FIND_3:
        case CMD_FIND_4:
        case CMD_FIND_5:
        case CMD_FIND_6: FindNextBlock(State().BlockView, *State().Presentation, command - (CMD_FIND_1 - 1)); break;
        case CMD_GOTO_LBA: GoToLbaCommand(State().BlockView); break;
        case CMD_COPY_BLOCK: CopyBlockCommand(MainWindow, State().HeaderEdit, CopiedBlock()); break;
        case CMD_COMPARE: ShowDifferenceChange(CompareWithEarlierCommand(MainWindow, State().LastChoice)); break;
        case CMD_LEAVE_DIFFERENCE: ShowDifferenceChange(LeaveDifferenceView()); break;
        case CMD_SETTINGS: SettingsCommand(); break;
        case CMD_ABOUT: ShowAboutDialog(MainWindow); break;
        case CMD_TERMS: ShowTermsDialog(MainWindow); break;
        default:
            if (command >= CMD_RECENT_FIRST && command <= CMD_RECENT_LAST) OpenRecentCommand(command);
    }
}

void OnNotify(const NMHDR& header) {
    if (header.idFrom != IDC_BLOCK_VIEW) return;
    const int32_t index = reinterpret_cast<const TViewNotify&>(header).Index;
    switch (header.code) {
        case VIEWN_TOPROWCHANGED: ShowTopLba(State().BlockView, index); break;
        case VIEWN_SELECTED: ShowBlockInfo(State().SelectedFields, index); break;
        case VIEWN_HOVER: ShowBlockInfo(State().HoverFields, index); break;
    }
}

void OnTimer(WPARAM timer) {
    switch (timer) {
        case TIMER_PASS_PROGRESS: OnPassProgress(); break;
        case TIMER_DIFFERENCE_PROGRESS: OnDifferenceProgress(); break;
    }
}

void OnNcDestroy(HWND window) {
    delete StateOf(window);
    SetWindowLongPtrW(window, DWLP_USER, 0);
}

void OnDestroy() {
    ShowDifferenceChange(LeaveDifferenceView());  // its job stops before the window and the logs go
    StopLogPass();
    SaveConfiguration(Settings);
    SaveRecentLogs();
    PostQuitMessage(0);
}

INT_PTR HandleMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before WM_INITDIALOG and after WM_NCDESTROY the window has no state to show.
    if (message != WM_INITDIALOG && !StateOf(window)) return FALSE;
    switch (message) {
        case WM_INITDIALOG: return OnInitDialog(window, reinterpret_cast<const std::wstring*>(lParam));
        case WM_COMMAND: OnCommand(LOWORD(wParam)); break;
        case WM_CLOSE: ExitCommand(); return TRUE;
        case WM_ENABLE: OnEnable(wParam != FALSE); break;
        case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); break;
        case WM_PASS_START: OnPassStart(); break;
        case WM_PASS_DONE: OnPassDone(wParam); break;
        case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); break;
        case WM_DIFFERENCE_DONE: OnDifferenceDone(wParam); break;
        case WM_TIMER: OnTimer(wParam); break;
        case WM_DESTROY: OnDestroy(); break;
        case WM_NCDESTROY: OnNcDestroy(window); break;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return GuardedDialogProc<HandleMainMessage>(window, message, wParam, lParam);
}

std::wstring LastLogChoice(HWND mainWindow) {
    const TMainWindowState* state = StateOf(mainWindow);
    return state ? state->LastChoice : std::wstring();
}
