#include "main_window.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <optional>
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
#include "latency_pane.h"
#include "log_watch.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "presentation.h"
#include "progress_dialog.h"
#include "recent_logs.h"
#include "resource_ids.h"
#include "save_commands.h"
#include "scan_command.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "shared_resources.h"
#include "view_source.h"
#include "about_dialog.h"
#include "error_box.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"
#include "strip_style_store.h"
#include "navigation.h"
#include "open_log_dialog.h"
#include "window_frame.h"
#include "window_record.h"
#include "window_store.h"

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
// DWLP_USER, gone with the window. Members go in the reverse order: the
// pass, the zones' job and the difference's job stop before the log they read is released.
struct TMainWindowState {
    TMainWindowState(HWND window, TMainWindowStart&& start)
        : Window(window),
          Settings(start.Settings),
          Log(std::move(start.Log)),
          Categories(std::move(start.Categories)),
          LastChoice(std::move(start.ChosenPath)) {}

    const HWND Window;
    // The window's own values, which its views, commands and dialogs are given.
    TViewerSettings Settings;
    TOpenLog Log;
    TCategoryResources Categories;  // drawn from Settings.Scheme
    const TViewSource ViewSource{&Log, &Settings, &Categories};
    // The controls, taken at initialisation; the dialog owns them.
    HWND BlockView = nullptr, ScaleView = nullptr, HeaderEdit = nullptr, TotalField = nullptr;
    HMENU MenuBar = nullptr;
    TBlockFields HoverFields = {}, SelectedFields = {};
    TCategoryRow CategoryRows[CategoryCount] = {};
    // The counts of the open log so far, as the pass gives them.
    TCategoryCounts ShownCounts = {};
    const TCategoryPresentation CategoryView{ShownCounts, Log, Settings, Categories};
    // What the window shows of the open log: its categories, or the
    // difference while it is shown. Never null.
    const TPresentation* Presentation = &CategoryView;
    // The counts and the strip come from a pass in the background; until its
    // first progress the counts are 0 and the strip is empty. The pass starts
    // from the queue, so that the window is shown before its threads take the
    // processors and the medium.
    bool PassStartPosted = false;
    // A pass started again for a new width of the strip only: the counts
    // shown are already whole, and stay until its end gives the same.
    bool StripOnlyPass = false;
    // The frame's controls at any size; the strip's width its columns were last counted for.
    TWindowFrame Frame;
    int32_t CountedStripWidth = 0;
    bool InSizeMove = false;  // the user drags the frame: the strip is counted at the end
    // A close from outside (WM_CLOSE, the exit command posted) while a modal
    // dialog or box is up, which disables the window, waits for its end: the
    // window destroyed under the modal loop would take the loop's windows with it.
    bool ExitDeferred = false;
    // The path chosen last in an open dialog, the log's or the comparison's:
    // the next one starts there. Empty: the current folder.
    std::wstring LastChoice;
    // What the Go to LBA and slow-block dialogs start with: their last OK in this run.
    std::string LastLbaInput;
    TSlowListOptions LastSlowChoice;
    TColorChooserMemory ChooserMemory;  // the settings dialog's colour chooser, from one opening to the next
    TStripStyle StripStyle = LoadStripStyle();
    TRecentLogMenu RecentLogs;
    TDifferenceView Difference{Window, Log, Settings};
    TLatencyPane Latency{Window, Frame, Log, Settings};  // its zones follow each pass
    TLogWatch Watch;  // from the pass's end on: the log may grow; its tally outlives a growth's job
    TLogPass Pass;
    TViewerScan Scan{Window};  // the disk scan this window started, if any
};

TMainWindowState* StateOf(HWND window) {
    return reinterpret_cast<TMainWindowState*>(GetWindowLongPtrW(window, DWLP_USER));
}

const int ColorBoxIds[CategoryCount] = {CMD_FIND_1, CMD_FIND_2, CMD_FIND_3, CMD_FIND_4, CMD_FIND_5, CMD_FIND_6};
const int CountFieldIds[CategoryCount] = {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3, IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6};
const int LabelFieldIds[CategoryCount] = {IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3, IDC_LABEL_4, IDC_LABEL_5, IDC_LABEL_6};
const int ShareFieldIds[CategoryCount] = {IDC_SHARE_1, IDC_SHARE_2, IDC_SHARE_3, IDC_SHARE_4, IDC_SHARE_5, IDC_SHARE_6};

// A field keeps a text it already shows: while a log grows, most fields stay
// as they were at each look, and each new text repaints its control.
void SetFieldText(HWND field, const std::string& text) {
    char shown[64] = {};
    const int length = GetWindowTextA(field, shown, int(sizeof shown));
    if (size_t(length) == text.size() && text.compare(0, text.size(), shown, size_t(length)) == 0) return;
    SetWindowTextA(field, text.c_str());
}

void SetNumber(HWND field, long long value) { SetFieldText(field, std::to_string(value)); }

void SetBoxColor(HWND box, COLORREF color) { SendMessageA(box, COLORBOX_SETCOLOR, color, 0); }

// The presentation's caption, given the open log's own.
void SetCaption(TMainWindowState& s, const std::wstring& logCaption) {
    SetWindowTextW(s.Window, s.Presentation->Caption(logCaption).c_str());
}

void UpdateCaption(TMainWindowState& s) {
    const std::wstring path = OpenLogPath(s.Log);
    SetCaption(s, s.Watch.Growing() ? GrowingCaption(path, s.Log.Log.RecordCount) : MainWindowCaption(path));
}

void UpdateCounts(TMainWindowState& s) {
    for (int i = 0; i < CategoryCount; ++i) {
        const TPanelRow row = s.Presentation->PanelRow(i);
        SetNumber(s.CategoryRows[i].Count, row.Count);
        SetFieldText(s.CategoryRows[i].Share, row.Share);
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

void UpdateStatsPanel(TMainWindowState& s) {
    // The sixth item, "&6: больше", never changes.
    for (int n = 1; n < CategoryCount; ++n) {
        const std::wstring item = s.Presentation->SearchItem(n);
        const UINT command = CMD_FIND_1 - 1 + n;
        if (!item.empty()) ModifyMenuW(s.MenuBar, command, MF_BYCOMMAND | MF_STRING, command, item.c_str());
    }
    for (int i = 0; i < CategoryCount; ++i) ShowPanelRow(s.CategoryRows[i], s.Presentation->PanelRow(i));
    SetNumber(s.TotalField, s.Presentation->PanelTotal());
}

void PostPassStart(TMainWindowState& s) {
    if (!s.PassStartPosted) s.PassStartPosted = PostMessageA(s.Window, WM_PASS_START, 0, 0) != FALSE;
}

void StartCounting(TMainWindowState& s) {
    s.Pass.Stop();  // before the watch's tally goes, which a growth's job may fill
    s.Latency.Stop();
    s.StripOnlyPass = false;
    s.Watch.End();  // the pass counts every record there is; looks go on from its end
    s.ShownCounts = {};
    SendMessageA(s.ScaleView, SCALEVIEW_SHOWCOLUMNS, 0, 0);
    SetCaption(s, CountingCaption(OpenLogPath(s.Log), 0, s.Log.Log.RecordCount));
    PostPassStart(s);
}

int32_t StripWidth(const TMainWindowState& s) {
    RECT strip = {};
    GetClientRect(s.ScaleView, &strip);
    return strip.right;
}

// The pass's progress is shown this often, on the window's timer: input and
// painting come first, and a slow medium's pass shows its steps all the same.
constexpr UINT PassProgressMs = 50;

void OnPassStart(TMainWindowState& s) {
    s.PassStartPosted = false;
    s.CountedStripWidth = StripWidth(s);
    s.Pass.Start(s.Window, s.CountedStripWidth, s.Log, s.Settings.Scheme.Bounds,
                 ShownRecords(ViewLayoutOf(s.BlockView), s.Log.Log.RecordCount));
    SetTimer(s.Window, TIMER_PASS_PROGRESS, PassProgressMs, nullptr);
}

// The pass's state so far: the counts of its done chunks, the strip's final
// columns, the percent in the caption; at the end, the plain caption.
void ShowPassState(TMainWindowState& s, TOpenPass& pass, bool done) {
    if (done || !s.StripOnlyPass) {
        s.ShownCounts = pass.Counts();
        UpdateCounts(s);
    }
    // A strip in another presentation's paint keeps the columns for its next redraw.
    SendMessageA(s.ScaleView, SCALEVIEW_SHOWCOLUMNS, WPARAM(pass.FinishedColumns()), LPARAM(pass.StripColumns()));
    if (done) {
        s.StripOnlyPass = false;
        UpdateCaption(s);
    } else if (!s.StripOnlyPass) {
        SetCaption(s, CountingCaption(OpenLogPath(s.Log), pass.RecordsDone(), s.Log.Log.RecordCount));
    }
}

// What a look or a growth's job changed of what the window fills itself.
void ShowLook(TMainWindowState& s, const TLookResult& look) {
    if (look.NewRecords) {
        s.ShownCounts = s.Watch.Counts();
        UpdateCounts(s);
        SetNumber(s.TotalField, s.Presentation->PanelTotal());
    }
    if (look.HeaderChanged) SetWindowTextA(s.HeaderEdit, s.Log.Log.HeaderText.c_str());
    if (look.CaptionChanged) UpdateCaption(s);
    // Once the log stops growing its zones are counted again, over every record.
    if (look.CaptionChanged && !s.Watch.Growing()) s.Latency.Start();
}

void OnPassProgress(TMainWindowState& s) {
    if (TOpenPass* pass = s.Pass.Running()) ShowPassState(s, *pass, false);
}

// A failed read ends the program with its message (through the message
// loop's owner): nothing the window shows would still be true.
void OnPassDone(TMainWindowState& s, WPARAM generation) {
    if (s.Watch.TakingGrowth()) {
        if (s.Pass.FinishGrowth(generation)) ShowLook(s, s.Watch.GrowthTaken(s.Log));
        return;
    }
    TOpenPass* pass = s.Pass.Finish(generation);
    if (!pass) return;  // of a pass stopped since
    KillTimer(s.Window, TIMER_PASS_PROGRESS);
    s.Watch.Begin({s.Window, s.BlockView, s.ScaleView}, s.Log, *pass, s.Settings.Scheme.Bounds);
    ShowPassState(s, *pass, true);
    s.Latency.Start();
}

// A look at the open log, unless something reads the view it may release (a
// save, a comparison, the pass, the zones or a growth on the worker) or a modal window
// is up; the pass takes what came meanwhile at its end. A log that cannot be
// followed ends the program with its message, as a failed read of the pass does.
void LookAtLog(TMainWindowState& s) {
    if (!IsWindowEnabled(s.Window) || s.Pass.Busy() || s.Latency.Counting() || BackgroundJobRunning() ||
        s.Difference.Active())
        return;
    const TLookResult look = s.Watch.Look(s.Log, int64_t(GetTickCount64()));
    if (look.LargeGrowthFrom >= 0) s.Pass.StartGrowth(s.Window, s.Log, look.LargeGrowthFrom, s.Watch.Tally());
    ShowLook(s, look);
}

void OnLogChanged(TMainWindowState& s) {
    if (s.Watch.NoticeWantsLook(int64_t(GetTickCount64()))) LookAtLog(s);
}

// A group of block fields shows record index, or nothing (and black) for -1.
void ShowBlockInfo(const TMainWindowState& s, TBlockFields& fields, int32_t index) {
    fields.Index = index;
    const TBlockText text = index >= 0 ? s.Presentation->Block(index) : TBlockText();
    SetWindowTextA(fields.Lba, text.Lba.c_str());
    SetWindowTextW(fields.Time, text.Time.c_str());
    SetBoxColor(fields.Color, text.Color);
}

// The panel, the views and the caption show presentation from now on; the
// block fields stay until the next report of the map.
void ShowPresentation(TMainWindowState& s, const TPresentation& presentation) {
    s.Presentation = &presentation;
    UpdateStatsPanel(s);
    SendMessageA(s.BlockView, VIEW_SETPAINT, 0, LPARAM(presentation.Paint()));
    SendMessageA(s.ScaleView, SCALEVIEW_SETPAINT, 0, LPARAM(presentation.Paint()));
    UpdateCaption(s);
}

// The strip in the window's style, and the menu's mark for it.
void ShowStripStyle(TMainWindowState& s) {
    SendMessageA(s.ScaleView, SCALEVIEW_SETSTYLE, WPARAM(s.StripStyle), 0);
    CheckMenuItem(s.MenuBar, CMD_STRIP_WORST_BLOCK,
                  MF_BYCOMMAND | (s.StripStyle == TStripStyle::WorstBlock ? MF_CHECKED : MF_UNCHECKED));
}

void ToggleStripStyle(TMainWindowState& s) {
    s.StripStyle = s.StripStyle == TStripStyle::WorstBlock ? TStripStyle::Stacked : TStripStyle::WorstBlock;
    ShowStripStyle(s);
}

// The commands after which the map may show other blocks; the strip's frame follows them.
bool MovesMap(int command) {
    return command == CMD_ZOOM_IN || command == CMD_ZOOM_OUT || command == CMD_GOTO_LBA || command == CMD_SETTINGS ||
           (command >= CMD_FIND_1 && command <= CMD_FIND_6);
}

// The open log's categories, as after opening it.
void ShowCategories(TMainWindowState& s) {
    ShowPresentation(s, s.CategoryView);
    ShowBlockInfo(s, s.HoverFields, -1);
    if (s.SelectedFields.Index >= 0) SendMessageA(s.BlockView, VIEW_SETSELECTION, 0, -1);  // reported back: the fields clear
    ShowBlockInfo(s, s.SelectedFields, -1);
}

void ShowDifferenceChange(TMainWindowState& s, TDifferenceChange change) {
    switch (change) {
        case TDifferenceChange::Shown: ShowPresentation(s, *s.Difference.Presentation()); break;
        case TDifferenceChange::Left: ShowCategories(s); break;
        case TDifferenceChange::None: break;
    }
}

void ShowError(const TMainWindowState& s, const std::exception& error) {
    ShowMessageBox(s.Window, ErrorText(error));
}

// A comparison whose earlier log failed is left, and its message names that
// log; the open log is shown as before and the program goes on.
void OnDifferenceDone(TMainWindowState& s, WPARAM generation) {
    TDifferenceChange change;
    try {
        change = s.Difference.Finish(generation);
    } catch (const std::exception& error) {
        ShowCategories(s);
        ShowError(s, error);
        return;
    }
    ShowDifferenceChange(s, change);
}

void TakeControls(TMainWindowState& s) {
    const HWND window = s.Window;
    s.BlockView = GetDlgItem(window, IDC_BLOCK_VIEW);
    s.ScaleView = GetDlgItem(window, IDC_SCALE_VIEW);
    s.HeaderEdit = GetDlgItem(window, IDC_HEADER_EDIT);
    s.MenuBar = GetMenu(window);
    s.HoverFields = {GetDlgItem(window, IDC_HOVER_LBA), GetDlgItem(window, IDC_HOVER_TIME),
                     GetDlgItem(window, IDC_HOVER_COLOR)};
    s.SelectedFields = {GetDlgItem(window, IDC_SELECTED_LBA), GetDlgItem(window, IDC_SELECTED_TIME),
                        GetDlgItem(window, IDC_SELECTED_COLOR)};
    s.TotalField = GetDlgItem(window, IDC_TOTAL);
}

void TakeCategoryRows(TMainWindowState& s) {
    for (int i = 0; i < CategoryCount; ++i)
        s.CategoryRows[i] = {GetDlgItem(s.Window, LabelFieldIds[i]), GetDlgItem(s.Window, ColorBoxIds[i]),
                             GetDlgItem(s.Window, CountFieldIds[i]), GetDlgItem(s.Window, ShareFieldIds[i])};
}

// The open log joins the recent logs: its file's own path.
void NoteOpenLog(TMainWindowState& s) { s.RecentLogs.Note(OpenLogPath(s.Log)); }

// The window as the template made it is its smallest size; it comes back
// where it was at the last exit.
void TakeWindowPlace(TMainWindowState& s) {
    s.Frame.Take(s.Window, s.BlockView, s.ScaleView, GetDlgItem(s.Window, IDC_LATENCY_GRAPH), IDD_MAIN);
    s.Frame.Arrange(s.Latency.Shown());
    if (const std::optional<TSavedWindow> saved = ReadSavedWindow())
        RestoreWindowPlace(s.Window, *saved, s.Frame.MinSize());
}

// The strip's columns are counted for its width: a new width counts them
// anew, once the user has let go of the frame. Counts that are whole stay.
void CountStripAgain(TMainWindowState& s) {
    if (s.InSizeMove || s.PassStartPosted || StripWidth(s) == s.CountedStripWidth) return;
    s.Difference.Suspend();  // a difference shown or being counted is counted for the new width
    s.Difference.Resume();
    if (s.Pass.Running()) {
        StartCounting(s);
        return;
    }
    s.Pass.Stop();
    s.Watch.End();  // a growth being taken ends with the pass; looks go on from the new pass's end
    s.StripOnlyPass = true;
    PostPassStart(s);
}

void OnSize(TMainWindowState& s, WPARAM kind) {
    if (kind == SIZE_MINIMIZED) return;
    s.Frame.Arrange(s.Latency.Shown());
    CountStripAgain(s);
}

void OnExitSizeMove(TMainWindowState& s) {
    s.InSizeMove = false;
    CountStripAgain(s);
}

// The template's size is the smallest, also where the screen is smaller (a
// high DPI on a small display): the largest size the system would track does
// not cut the window, nor its growth to the template before the frame is taken.
void OnGetMinMaxInfo(const TMainWindowState* s, MINMAXINFO& info) {
    const bool taken = s && s->Frame.Taken();
    const SIZE least = taken ? s->Frame.MinSize() : SIZE{SHRT_MAX, SHRT_MAX};
    if (taken) info.ptMinTrackSize = {least.cx, least.cy};
    info.ptMaxTrackSize = {std::max(info.ptMaxTrackSize.x, least.cx), std::max(info.ptMaxTrackSize.y, least.cy)};
}

BOOL OnInitDialog(HWND window, TMainWindowStart& start) {
    // The window is still invisible here; RunMessageLoop shows it afterwards.
    auto* state = new TMainWindowState(window, std::move(start));
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    TMainWindowState& s = *state;
    UpdateCaption(s);
    if (s.Settings.FirstRun) ShowTermsDialog(window);  // before the window is ever visible
    TakeControls(s);
    // The views draw the window's log from now on.
    SendMessageA(s.ScaleView, SCALEVIEW_SETSOURCE, 0, LPARAM(&s.ViewSource));
    SendMessageA(s.BlockView, VIEW_SETSOURCE, 0, LPARAM(&s.ViewSource));
    ShowFirstBlockOnScreen(s.BlockView, s.Log);
    ShowStripStyle(s);
    ShowMapFrame(s.BlockView, s.ScaleView);
    s.Latency.Attach(GetDlgItem(window, IDC_LATENCY_GRAPH), s.MenuBar);
    s.RecentLogs.Load(GetSubMenu(s.MenuBar, 0));
    NoteOpenLog(s);
    DragAcceptFiles(window, TRUE);
    SetWindowTextA(s.HeaderEdit, s.Log.Log.HeaderText.c_str());
    TakeCategoryRows(s);
    StartCounting(s);
    UpdateStatsPanel(s);
    TakeWindowPlace(s);
    return TRUE;  // the dialog manager focuses the first tab stop, the block map
}

// The whole window shows the open log anew, from its first row.
void ShowNewLog(TMainWindowState& s) {
    SetWindowTextA(s.HeaderEdit, s.Log.Log.HeaderText.c_str());
    StartCounting(s);
    UpdateStatsPanel(s);
    SendMessageA(s.BlockView, VIEW_RELAYOUT, VIEW_FROM_FIRST_ROW, 0);
    ShowFirstBlockOnScreen(s.BlockView, s.Log);
    ShowMapFrame(s.BlockView, s.ScaleView);
    // The block fields described blocks of the previous log.
    ShowBlockInfo(s, s.HoverFields, -1);
    ShowBlockInfo(s, s.SelectedFields, -1);
}

// Opens the log at path in place of the open one, which stays open and
// shown when path cannot be read. False after the message.
bool OpenLogFile(TMainWindowState& s, const std::wstring& path, TWriters writers = TWriters::Tolerated) {
    ShowDifferenceChange(s, s.Difference.Leave());  // before the log it compares against may be released
    try {
        // A save reads the open log; the progress dialog keeps the window disabled meanwhile.
        if (BackgroundJobRunning()) throw std::runtime_error("Лог нельзя сменить, пока идёт сохранение.");
        ReplaceScanLog(s.Log, path, [&s] {  // the old log's pass and zones end before its mapping
            s.Pass.Stop();
            s.Latency.Stop();
        }, writers);
        ShowNewLog(s);
        NoteOpenLog(s);
        return true;
    } catch (const std::exception& error) {
        // The previous log is still open and shown: nothing was replaced.
        ShowError(s, error);
        return false;
    }
}

void OpenLogCommand(TMainWindowState& s) {
    const std::wstring path = ChooseLogFile(s.Window, s.LastChoice);
    if (path.empty()) return;
    s.LastChoice = path;
    OpenLogFile(s, path);
}

// A recent log that no longer opens leaves the list.
void OpenRecentCommand(TMainWindowState& s, int command) {
    const std::wstring path = s.RecentLogs.PathOf(command);
    if (!path.empty() && !OpenLogFile(s, path)) s.RecentLogs.Forget(path);
}

// The scan's log: opened at its first record, then followed until its
// writer ends, which makes it an ordinary log at the next look.
void WatchScan(TMainWindowState& s) {
    s.Scan.Watch({[&s](const std::wstring& path, TWriters writers) { return OpenLogFile(s, path, writers); },
                  [&s](const std::wstring& path) {
                      s.Watch.WriterGone(path);
                      LookAtLog(s);
                  }});
}

void OnDropFiles(TMainWindowState& s, HDROP drop) {
    const std::wstring path = TakeFirstDroppedFile(drop);
    if (!path.empty()) OpenLogFile(s, path);
}

// The selected block, else the one under the pointer, else -1.
int32_t CopiedBlock(const TMainWindowState& s) {
    return s.SelectedFields.Index >= 0 ? s.SelectedFields.Index : s.HoverFields.Index;
}

// The open log is counted anew under the new bounds, and so is a difference being shown.
void SettingsCommand(TMainWindowState& s) {
    s.Difference.Suspend();
    if (const std::optional<TViewerSettings> chosen = ShowSetupDialog(s.Window, s.Settings, s.ChooserMemory)) {
        s.Settings = *chosen;
        RebuildCategoryResources(s.Categories, s.Settings.Scheme);
        SendMessageA(s.ScaleView, SCALEVIEW_PALETTECHANGED, 0, 0);
        StartCounting(s);
        UpdateStatsPanel(s);
        SendMessageA(s.BlockView, VIEW_PALETTECHANGED, 0, 0);
        SendMessageA(s.BlockView, VIEW_RELAYOUT, 0, 0);
        ShowFirstBlockOnScreen(s.BlockView, s.Log);
    }
    s.Difference.Resume();
}

void ExitCommand(TMainWindowState& s) {
    if (IsWindowEnabled(s.Window)) {
        if (s.Scan.MayClose()) DestroyWindow(s.Window);
        return;
    }
    s.ExitDeferred = true;
}

// Posted, so that the exit comes once the modal loop that enabled the window has returned.
void OnEnable(TMainWindowState& s, bool enabled) {
    if (!enabled || !s.ExitDeferred) return;
    s.ExitDeferred = false;
    PostMessageA(s.Window, WM_COMMAND, CMD_EXIT, 0);
}

// Menu items, accelerators and the legend's colour boxes share these numbers.
void OnCommand(TMainWindowState& s, int command) {
    const HWND window = s.Window;
    switch (command) {
        case CMD_EXIT: ExitCommand(s); break;
        case CMD_OPEN: OpenLogCommand(s); break;
        case CMD_SAVE_REPORT: SaveReportCommand(window, s.Log, s.Settings.Scheme); break;
        case CMD_SAVE_PICTURE: SavePictureCommand(window, s.Log, s.Settings.Scheme); break;
        case CMD_SAVE_SLOW: SaveSlowBlocksCommand(window, s.Log, s.Settings.Scheme, s.LastSlowChoice); break;
        case CMD_ZOOM_IN: ZoomBy(s.BlockView, s.Log, s.Settings, +1); break;
        case CMD_ZOOM_OUT: ZoomBy(s.BlockView, s.Log, s.Settings, -1); break;
        case CMD_STRIP_WORST_BLOCK: ToggleStripStyle(s); break;
        case CMD_FIND_1:
        case CMD_FIND_2:
        case CMD_FIND_3:
        case CMD_FIND_4:
        case CMD_FIND_5:
        case CMD_FIND_6: FindNextBlock(s.BlockView, s.Log, *s.Presentation, command - (CMD_FIND_1 - 1)); break;
        case CMD_GOTO_LBA: GoToLbaCommand(s.BlockView, s.Log, s.LastLbaInput); break;
        case CMD_COPY_BLOCK: CopyBlockCommand(window, s.HeaderEdit, s.Log.Log, CopiedBlock(s)); break;
        case CMD_LATENCY_GRAPH: s.Latency.Toggle(); break;
        case CMD_COMPARE: ShowDifferenceChange(s, s.Difference.CompareCommand(s.LastChoice)); break;
        case CMD_LEAVE_DIFFERENCE: ShowDifferenceChange(s, s.Difference.Leave()); break;
        case CMD_SCAN_DISK: s.Scan.ScanDiskCommand(); break;
        case CMD_SCAN_STOP: s.Scan.StopOrContinueCommand(); break;
        case CMD_SETTINGS: SettingsCommand(s); break;
        case CMD_ABOUT: ShowAboutDialog(window); break;
        case CMD_TERMS: ShowTermsDialog(window); break;
        default:
            if (command >= CMD_RECENT_FIRST && command <= CMD_RECENT_LAST) OpenRecentCommand(s, command);
    }
    if (MovesMap(command)) ShowMapFrame(s.BlockView, s.ScaleView);
}

void OnNotify(TMainWindowState& s, const NMHDR& header) {
    // The strip's pick scrolls the map, which reports it as any scroll.
    if (header.idFrom == IDC_SCALE_VIEW && header.code == SCALEVIEWN_PICKED)
        SendMessageA(s.BlockView, VIEW_CENTREBLOCK, 0, reinterpret_cast<const TViewNotify&>(header).Index);
    if (header.idFrom != IDC_BLOCK_VIEW) return;
    const int32_t index = reinterpret_cast<const TViewNotify&>(header).Index;
    switch (header.code) {
        case VIEWN_TOPROWCHANGED: ShowScrolledMap(s.BlockView, s.ScaleView, s.Log, index); break;
        case VIEWN_SELECTED: ShowBlockInfo(s, s.SelectedFields, index); break;
        case VIEWN_HOVER: ShowBlockInfo(s, s.HoverFields, index); break;
    }
}

void OnTimer(TMainWindowState& s, WPARAM timer) {
    switch (timer) {
        case TIMER_PASS_PROGRESS: OnPassProgress(s); break;
        case TIMER_DIFFERENCE_PROGRESS: s.Difference.OnProgress(); break;
        case TIMER_SCAN_WATCH: WatchScan(s); break;
        case TIMER_LOG_LOOK: LookAtLog(s); break;
    }
}

// The children are gone by now: nothing borrows the state's values any more.
void OnNcDestroy(HWND window) {
    TMainWindowState* state = StateOf(window);
    SetWindowLongPtrW(window, DWLP_USER, 0);
    delete state;
}

void OnDestroy(TMainWindowState& s) {
    ShowDifferenceChange(s, s.Difference.Leave());  // its job stops before the window and the logs go
    s.Pass.Stop();
    s.Watch.End();
    s.Latency.Stop();
    SaveWindowPlace(s.Window);
    SaveConfiguration(s.Settings);
    SaveStripStyle(s.StripStyle);
    s.Latency.SaveChoice();
    s.RecentLogs.Save();
    PostQuitMessage(0);
}

INT_PTR HandleMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(window, *reinterpret_cast<TMainWindowStart*>(lParam));
    TMainWindowState* state = StateOf(window);
    if (message == WM_GETMINMAXINFO) {
        OnGetMinMaxInfo(state, *reinterpret_cast<MINMAXINFO*>(lParam));
        return FALSE;
    }
    // Before WM_INITDIALOG and after WM_NCDESTROY the window has no state to show.
    if (!state) return FALSE;
    TMainWindowState& s = *state;
    switch (message) {
        case WM_COMMAND: OnCommand(s, LOWORD(wParam)); break;
        case WM_CLOSE: ExitCommand(s); return TRUE;
        case WM_ENABLE: OnEnable(s, wParam != FALSE); break;
        case WM_NOTIFY: OnNotify(s, *reinterpret_cast<const NMHDR*>(lParam)); break;
        case WM_PASS_START: OnPassStart(s); break;
        case WM_PASS_DONE: OnPassDone(s, wParam); break;
        case WM_DROPFILES: OnDropFiles(s, reinterpret_cast<HDROP>(wParam)); break;
        case WM_DIFFERENCE_DONE: OnDifferenceDone(s, wParam); break;
        case WM_ZONES_DONE: s.Latency.Finish(wParam); break;
        case WM_LOG_CHANGED: OnLogChanged(s); break;
        case WM_TIMER: OnTimer(s, wParam); break;
        case WM_SIZE: OnSize(s, wParam); break;
        case WM_ENTERSIZEMOVE: s.InSizeMove = true; break;
        case WM_EXITSIZEMOVE: OnExitSizeMove(s); break;
        case WM_DESTROY: OnDestroy(s); break;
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

void StopMainWindowWork(HWND mainWindow) {
    if (TMainWindowState* state = StateOf(mainWindow)) {
        state->Difference.Suspend();
        state->Pass.Stop();
        state->Latency.Stop();
    }
}

HANDLE LogChangeNotice(HWND mainWindow) {
    const TMainWindowState* state = StateOf(mainWindow);
    return state ? state->Watch.ChangeNotice() : nullptr;
}

TOpenLog& OpenLogOf(HWND mainWindow) { return StateOf(mainWindow)->Log; }

TViewerSettings& SettingsOf(HWND mainWindow) { return StateOf(mainWindow)->Settings; }

bool DifferenceShownIn(HWND mainWindow) {
    const TMainWindowState* state = StateOf(mainWindow);
    return state && state->Difference.Shown();
}
