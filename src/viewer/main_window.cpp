#include "main_window.h"

#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "open_log.h"
#include "terms_dialog.h"
#include "background_job.h"
#include "background_pass.h"
#include "block_clipboard.h"
#include "categories.h"
#include "category_resources.h"
#include "code_page_text.h"
#include "deferred_exception.h"
#include "difference_view.h"
#include "file_drop.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "recent_logs.h"
#include "resource_ids.h"
#include "save_commands.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "shared_resources.h"
#include "about_dialog.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"
#include "navigation.h"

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
    HWND BlockView = nullptr, ScaleView = nullptr, HeaderEdit = nullptr, TopLbaField = nullptr, TotalField = nullptr;
    HMENU MenuBar = nullptr;
    TBlockFields HoverFields = {}, SelectedFields = {};
    TCategoryRow CategoryRows[CategoryCount] = {};
    // The counts of the open log so far, as the pass gives them.
    TCategoryCounts ShownCounts = {};
    // The counts and the strip come from a pass in the background; until its
    // first progress the counts are 0 and the strip is empty. The pass starts
    // from the queue, so that the window is shown before its threads take the
    // processors and the medium.
    bool PassStartPosted = false;
    // A close from outside (WM_CLOSE, the exit command posted) while a modal
    // dialog or box is up, which disables the window, waits for its end: the
    // window destroyed under the modal loop would take the loop's windows with it.
    bool ExitDeferred = false;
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

void UpdateCaption() { SetWindowTextA(MainWindow, MainWindowCaption(OpenLog.Log.FileName).c_str()); }

void UpdateCounts() {
    for (int i = 0; i < CategoryCount; ++i) {
        SetNumber(State().CategoryRows[i].Count, State().ShownCounts[i]);
        SetWindowTextA(State().CategoryRows[i].Share,
                       ShareText(State().ShownCounts[i], OpenLog.Log.RecordCount).c_str());
    }
}

void UpdateStatsPanel() {
    // The sixth item, "&6: больше", never changes.
    for (int n = 1; n < CategoryCount; ++n) {
        const UINT command = CMD_FIND_1 - 1 + n;
        ModifyMenuW(State().MenuBar, command, MF_BYCOMMAND | MF_STRING, command,
                    SearchItemText(n, CategoryLabels[n - 1]).c_str());
    }
    for (int i = 0; i < CategoryCount; ++i) {
        SetWindowTextW(State().CategoryRows[i].Label, CategoryLabels[i].c_str());
        SetBoxColor(State().CategoryRows[i].Color, Settings.Scheme.Colors[i]);
    }
    UpdateCounts();
    SetNumber(State().TotalField, OpenLog.Log.RecordCount);
}

void StartCounting() {
    StopLogPass();
    State().ShownCounts = {};
    SendMessageA(State().ScaleView, SCALEVIEW_SHOWCOLUMNS, 0, 0);
    if (!DifferenceShown())
        SetWindowTextA(MainWindow, CountingCaption(OpenLog.Log.FileName, 0, OpenLog.Log.RecordCount).c_str());
    if (!State().PassStartPosted) State().PassStartPosted = PostMessageA(MainWindow, WM_PASS_START, 0, 0) != FALSE;
}

void OnPassStart() {
    State().PassStartPosted = false;
    RECT strip = {};
    GetClientRect(State().ScaleView, &strip);
    StartLogPass(MainWindow, strip.right);
}

// The pass's state so far: the counts of its done chunks, the strip's final
// columns, the percent in the caption; at the end, the plain caption.
void ShowPassState(TOpenPass& pass, bool done) {
    State().ShownCounts = pass.Counts();
    if (DifferenceShown()) return;  // shown when the view is left
    UpdateCounts();
    SendMessageA(State().ScaleView, SCALEVIEW_SHOWCOLUMNS, WPARAM(pass.FinishedColumns()), LPARAM(pass.Columns()));
    if (done) UpdateCaption();
    else
        SetWindowTextA(MainWindow,
                       CountingCaption(OpenLog.Log.FileName, pass.RecordsDone(), OpenLog.Log.RecordCount).c_str());
}

void OnPassProgress(WPARAM generation) {
    TOpenPass* pass = PassOf(generation);
    if (!pass) return;  // of a pass stopped since
    ShowPassState(*pass, false);
    PassProgressShown();
}

// A failed read ends the program with its message (through the message
// loop's owner): nothing the window shows would still be true.
void OnPassDone(WPARAM generation) {
    TOpenPass* pass = PassOf(generation);
    if (!pass) return;
    FinishLogPass();
    ShowPassState(*pass, true);
}

// A group of block fields shows record index, or nothing (and black) for -1.
void ShowBlockInfo(TBlockFields& fields, int32_t index) {
    fields.Index = index;
    if (DifferenceShown()) return ShowDifferenceBlock(fields.Lba, fields.Time, fields.Color, index);
    std::string lba, time;
    COLORREF color = 0;
    if (index >= 0) {
        CheckOpenLogWhole();
        const TScanRecord& record = OpenLog.Log.Records[index];
        lba = std::to_string(record.Lba);
        time = MillisecondsText(record.Time, UserDecimalSeparator());
        color = Settings.Scheme.ColorOf(record.Time);
    }
    SetWindowTextA(fields.Lba, lba.c_str());
    SetWindowTextA(fields.Time, time.c_str());
    SetBoxColor(fields.Color, color);
}

void TakeControls(HWND window) {
    State().BlockView = GetDlgItem(window, IDC_BLOCK_VIEW);
    State().ScaleView = GetDlgItem(window, IDC_SCALE_VIEW);
    State().HeaderEdit = GetDlgItem(window, IDC_HEADER_EDIT);
    State().MenuBar = GetMenu(window);
    State().TopLbaField = GetDlgItem(window, IDC_TOP_LBA);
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

// The open log joins the recent logs: its file's own path (records shown
// without a file are known by their name alone).
void NoteOpenLog() { NoteRecentLog(OpenLog.File ? OpenLog.File->Path : WideFrom(OpenLog.Log.FileName, CP_ACP)); }

BOOL OnInitDialog(HWND window) {
    // The window is still invisible here; RunMessageLoop shows it afterwards.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(new TMainWindowState));
    MainWindow = window;
    OpenLogDialog.hwndOwner = window;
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
    TopRow = 0;
    SetWindowTextA(State().HeaderEdit, OpenLog.Log.HeaderText.c_str());
    StartCounting();
    UpdateStatsPanel();
    SendMessageA(State().BlockView, VIEW_RELAYOUT, 0, 0);
    // The block fields described blocks of the previous log.
    ShowTopLba(0);
    ShowBlockInfo(State().HoverFields, -1);
    ShowBlockInfo(State().SelectedFields, -1);
}

// Opens the log at path in place of the open one, which stays open and
// shown when path cannot be read. False after the message.
bool OpenLogFile(const std::wstring& path) {
    LeaveDifferenceView();  // before the log it compares against may be released
    try {
        // A save reads the open log; the progress dialog keeps the window disabled meanwhile.
        if (BackgroundJobRunning()) throw std::runtime_error("Лог нельзя сменить, пока идёт сохранение.");
        ReplaceScanLog(path, StopLogPass);  // the old log's pass ends before its mapping
        ShowNewLog();
        NoteOpenLog();
        return true;
    } catch (const std::exception& error) {
        // The previous log is still open and shown: nothing was replaced.
        MessageBoxA(MainWindow, error.what(), "Ошибка", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        return false;
    }
}

void OpenLogCommand() {
    if (GetOpenFileNameW(&OpenLogDialog)) OpenLogFile(FileNameBuffer);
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
int32_t CopiedBlock() {
    return State().SelectedFields.Index >= 0 ? State().SelectedFields.Index : State().HoverFields.Index;
}

// The open log is counted anew under the new bounds, and so is a difference being shown.
void SettingsCommand() {
    SuspendDifference();
    if (ShowSetupDialog(MainWindow)) {
        RebuildCategoryResources();
        SendMessageA(State().ScaleView, SCALEVIEW_PALETTECHANGED, 0, 0);
        StartCounting();
        if (!DifferenceShown()) UpdateStatsPanel();
        SendMessageA(State().BlockView, VIEW_PALETTECHANGED, 0, 0);
        SendMessageA(State().BlockView, VIEW_RELAYOUT, 0, 0);
    }
    ResumeDifference();
}

// In the difference view the keys and boxes find the next block of a change.
void FindBlockCommand(int n) {
    if (DifferenceShown())
        FindNextChange(State().BlockView, n);
    else
        FindNextBlock(State().BlockView, n);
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
        case CMD_FIND_6: FindBlockCommand(command - (CMD_FIND_1 - 1)); break;
        case CMD_GOTO_LBA: GoToLbaCommand(State().BlockView); break;
        case CMD_COPY_BLOCK: CopyBlockCommand(MainWindow, State().HeaderEdit, CopiedBlock()); break;
        case CMD_COMPARE: CompareWithEarlierCommand(MainWindow); break;
        case CMD_LEAVE_DIFFERENCE: LeaveDifferenceView(); break;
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
        case VIEWN_TOPROWCHANGED: ShowTopLba(index); break;
        case VIEWN_SELECTED: ShowBlockInfo(State().SelectedFields, index); break;
        case VIEWN_HOVER: ShowBlockInfo(State().HoverFields, index); break;
    }
}

void OnNcDestroy(HWND window) {
    delete StateOf(window);
    SetWindowLongPtrW(window, DWLP_USER, 0);
}

void OnDestroy() {
    LeaveDifferenceView();  // its job stops before the window and the logs go
    StopLogPass();
    SaveConfiguration(Settings);
    SaveRecentLogs();
    PostQuitMessage(0);
}

}  // namespace

std::string UserDecimalSeparator() {
    char separator[8] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator)) return ".";
    return separator;
}

void RepaintLogViews() {
    if (!StateOf(MainWindow)) return;
    SendMessageA(State().BlockView, VIEW_PALETTECHANGED, 0, 0);
    SendMessageA(State().ScaleView, SCALEVIEW_PALETTECHANGED, 0, 0);
    SendMessageA(State().ScaleView, SCALEVIEW_REDRAW, 0, 0);
}

void ShowLogAsOpened() {
    if (!StateOf(MainWindow)) return;
    ShowPanelRow(CategoryCount - 1, CategoryLabels[CategoryCount - 1], 0, 0, "", true);
    UpdateStatsPanel();
    RepaintLogViews();
    UpdateCaption();
    ShowBlockInfo(State().HoverFields, -1);
    ShowBlockInfo(State().SelectedFields, -1);
}

void ShowPanelRow(int row, const std::wstring& label, COLORREF color, long long count, const std::string& share,
                  bool visible) {
    if (!StateOf(MainWindow)) return;
    const TCategoryRow& fields = State().CategoryRows[row];
    for (HWND field : {fields.Label, fields.Color, fields.Count, fields.Share})
        ShowWindow(field, visible ? SW_SHOWNA : SW_HIDE);
    SetWindowTextW(fields.Label, label.c_str());
    SetBoxColor(fields.Color, color);
    SetNumber(fields.Count, count);
    SetWindowTextA(fields.Share, share.c_str());
}

void ShowPanelTotal(long long total) {
    if (StateOf(MainWindow)) SetNumber(State().TotalField, total);
}

void ShowTopLba(int32_t index) {
    CheckOpenLogWhole();
    if (StateOf(MainWindow))
        SetWindowTextA(State().TopLbaField, std::to_string(OpenLog.Log.Records[index].Lba).c_str());
}

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before WM_INITDIALOG and after WM_NCDESTROY the window has no state to show.
    if (message != WM_INITDIALOG && !StateOf(window)) return FALSE;
    try {
        switch (message) {
            case WM_INITDIALOG: return OnInitDialog(window);
            case WM_COMMAND: OnCommand(LOWORD(wParam)); break;
            case WM_CLOSE: ExitCommand(); return TRUE;
            case WM_ENABLE: OnEnable(wParam != FALSE); break;
            case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); break;
            case WM_PASS_START: OnPassStart(); break;
            case WM_PASS_PROGRESS: OnPassProgress(wParam); break;
            case WM_PASS_DONE: OnPassDone(wParam); break;
            case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); break;
            case WM_DIFFERENCE_DONE: OnDifferenceDone(wParam, lParam); break;
            case WM_TIMER:
                if (wParam == DifferenceProgressTimer) OnDifferenceProgress();
                break;
            case WM_DESTROY: OnDestroy(); break;
            case WM_NCDESTROY: OnNcDestroy(window); break;
        }
    } catch (...) {
        // No exception may unwind through the system's frames.
        DeferException();
    }
    return FALSE;
}
