#include "difference_view.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "alternate_paint.h"
#include "background_worker.h"
#include "categories.h"
#include "code_page_text.h"
#include "difference_text.h"
#include "done_message.h"
#include "error_box.h"
#include "errors.h"
#include "log_read.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "open_log_dialog.h"
#include "resource_ids.h"
#include "scan_difference.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "settings_store.h"
#include "shared_resources.h"
#include "sys_error.h"
#include "user_locale.h"

namespace {

// The panel's rows, top to bottom, and their texts.
const TChange RowChanges[ChangeCount] = {TChange::MuchSlower, TChange::Slower, TChange::Same, TChange::Faster,
                                         TChange::OnlyInOne};
const wchar_t* const RowLabels[ChangeCount] = {L"хуже на 2+", L"хуже на 1", L"так же", L"быстрее", L"в одном"};

// By TChange: green, dark grey, black, orange, red (0x00BBGGRR).
const COLORREF ChangeColors[ChangeCount] = {0x00A000, 0x383838, 0x000000, 0x0080FF, 0x0000FF};

RGBQUAD PaletteEntry(COLORREF color) { return {GetBValue(color), GetGValue(color), GetRValue(color), 0}; }
const RGBQUAD ChangePalette[ChangeCount] = {PaletteEntry(ChangeColors[0]), PaletteEntry(ChangeColors[1]),
                                            PaletteEntry(ChangeColors[2]), PaletteEntry(ChangeColors[3]),
                                            PaletteEntry(ChangeColors[4])};

// The earlier log: checked through its mapping as the open command checks a
// log, then read whole into memory by the job with ReadFile, so that a medium
// that fails while it is compared gives the job an error naming the file (a
// touch of a view would end the program). The open log is the new one.
struct TEarlierLog {
    std::wstring Path;  // as it was opened, for the messages
    HANDLE File = INVALID_HANDLE_VALUE;  // owned; the mapping's own went with it
    uint64_t OpenedSize = 0;
    uint64_t RecordsOffset = 0;
    int32_t Count = 0;
    std::unique_ptr<TScanRecord[]> Records;  // null until the job has read them
    ~TEarlierLog() {
        if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    }
};
std::unique_ptr<TEarlierLog> EarlierLog;
TScanPair Pair;
TDifference Result;
HWND Window;           // the main window, which the job's messages go to
bool Shown = false;    // the views paint the difference
bool Recount = false;  // a job stopped for the settings, to be started again

void BlockIndices(int32_t first, int32_t count, uint8_t* indices) { LookUpChanges(Pair, first, count, indices); }

TAlternatePaint ChangePaint = {ChangePalette, ChangeCount, BlockIndices, nullptr, 0};

// The one job: the earlier log's records read, then the difference counted.
TBackgroundWorker Job;
TDifference JobResult;  // the job's; taken on the window thread after its end

// Records read at a time: 1 MiB, between two looks at the cancel flag.
constexpr int32_t ReadPieceRecords = 1 << 16;

int64_t ReadPieceCount(int32_t records) { return ChunkCountOf(records, ReadPieceRecords); }

// On the job's thread: the earlier log's records into memory, one step a piece.
// Raises ESysError naming the file on a failed read.
void ReadEarlierRecords(TEarlierLog& log, TWorkerControl& control) {
    std::unique_ptr<TScanRecord[]> records(new (std::nothrow) TScanRecord[size_t(log.Count)]);
    if (!records) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        RaiseError(ReadFailedFormat, log.Path, true);
    }
    for (int32_t at = 0; at < log.Count; at += ReadPieceRecords) {
        if (control.Cancelled) return;
        const int32_t count = std::min(ReadPieceRecords, log.Count - at);
        ReadLogBytes(log.File, log.Path, log.OpenedSize, log.RecordsOffset + uint64_t(at) * sizeof(TScanRecord),
                     &records[size_t(at)], DWORD(count) * sizeof(TScanRecord));
        control.ChunksDone.fetch_add(1, std::memory_order_release);
    }
    log.Records = std::move(records);
}

void RunJob(TEarlierLog& log, TScanPair pair, const TDifferencePlan& plan, TWorkerControl& control) {
    if (!log.Records) ReadEarlierRecords(log, control);
    if (control.Cancelled) return;
    pair.Old = log.Records.get();
    ComputeDifference(pair, plan, control, JobResult);
}

int32_t StripWidth() {
    RECT client = {};
    GetClientRect(GetDlgItem(Window, IDC_SCALE_VIEW), &client);
    return client.right > 0 ? int32_t(client.right) : 1;
}

void StartJob() {
    Pair.New = OpenLog.Log.Records;
    Pair.NewCount = OpenLog.Log.RecordCount;
    Pair.Bounds = Settings.Scheme.Bounds;
    const TDifferencePlan plan = {StripWidth(), PassThreadCount()};
    const int64_t reads = EarlierLog->Records ? 0 : ReadPieceCount(EarlierLog->Count);
    TEarlierLog* log = EarlierLog.get();
    const TScanPair pair = Pair;
    Job.Start([log, pair, plan](TWorkerControl& control) { RunJob(*log, pair, plan, control); },
              DoneMessage(Window, WM_DIFFERENCE_DONE), reads + DifferenceChunkCount(Pair, plan));
    SetTimer(Window, TIMER_DIFFERENCE_PROGRESS, 100, nullptr);
    OnDifferenceProgress();
}

void ShowError(const std::wstring& text) { ShowMessageBox(Window, text); }

// Checks the earlier log as the open command does and keeps its file for the
// job to read; the open log is not touched.
bool TakeEarlierLog(const std::wstring& path) {
    try {
        const TMappedFile file(path);
        const TCheckedLog checked = CheckScanLog(file);
        auto log = std::make_unique<TEarlierLog>();
        if (!DuplicateHandle(GetCurrentProcess(), file.FileHandle, GetCurrentProcess(), &log->File, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            RaiseError(ReadFailedFormat, file.Path, true);
        log->Path = file.Path;
        log->OpenedSize = uint64_t(file.SizeHigh) << 32 | file.SizeLow;
        log->RecordsOffset = checked.Layout.RecordsOffset;
        log->Count = checked.Layout.RecordCount;
        Pair.Old = nullptr;
        Pair.OldCount = log->Count;
        EarlierLog = std::move(log);
        return true;
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
}

std::wstring OutOfOrderText(const std::wstring& path, const TScanRecord* records, int32_t index) {
    return L"LBA в логе \"" + path + L"\" не возрастают: запись " + std::to_wstring(index) + L" (LBA " +
           std::to_wstring(records[index].Lba) + L") не больше предыдущей (LBA " +
           std::to_wstring(records[index - 1].Lba) + L"); сравнивать можно только логи с растущими LBA";
}

// Whether the counted difference may be shown: both logs rise, and logs
// that are plainly of other disks are shown only when the user wants them.
bool Acceptable(const TDifference& difference) {
    if (difference.OldOutOfOrder >= 0) {
        ShowError(OutOfOrderText(EarlierLog->Path, Pair.Old, difference.OldOutOfOrder));
        return false;
    }
    if (difference.NewOutOfOrder >= 0) {
        ShowError(OutOfOrderText(OpenLogPath(), Pair.New, difference.NewOutOfOrder));
        return false;
    }
    if (!PlainlyDifferentDisks(difference)) return true;
    const auto utf8 = [](const std::wstring& path) { return NarrowFrom(path, CP_UTF8); };
    const std::wstring text =
        WideFrom(OtherDisksText(utf8(EarlierLog->Path), utf8(OpenLogPath()), DiskSignsOf(difference)), CP_UTF8) +
        L"\n\nВсё равно сравнить?";
    return ShowMessageBox(Window, text, L"Сравнение", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES;
}

int64_t TotalCount() {
    int64_t total = 0;
    for (int64_t count : Result.Counts) total += count;
    return total;
}

// The panel's five rows of changes (the sixth hidden), F1 … F5, "Курсор:" and
// "Выбран:" with both times, and the views in the changes' colours.
class TDifferencePresentation : public TPresentation {
public:
    TPanelRow PanelRow(int row) const override {
        if (row >= ChangeCount) return {L"", 0, 0, "", false};
        const size_t change = size_t(RowChanges[row]);
        return {RowLabels[row], ChangeColors[change], Result.Counts[change],
                ShareText(int32_t(Result.Counts[change]), int32_t(TotalCount())), true};
    }
    long long PanelTotal() const override { return TotalCount(); }
    std::wstring SearchItem(int) const override { return {}; }

    TBlockText Block(int32_t index) const override {
        const int32_t old = MatchingOldRecord(Pair, index);
        uint8_t change = 0;
        LookUpChanges(Pair, index, 1, &change);
        return {
            std::to_string(OpenLog.Log.Records[index].Lba),
            BothTimesText(old >= 0, old >= 0 ? Pair.Old[old].Time : 0, OpenLog.Log.Records[index].Time, UserDecimalSeparator()),
            ChangeColors[change]};
    }

    int32_t FindNext(int n, int32_t start) const override {
        return n >= 1 && n <= ChangeCount ? FindChange(Pair, start, RowChanges[n - 1]) : -1;
    }

    std::wstring Caption(const std::wstring&) const override {
        return DifferenceCaption(OpenLogPath(), EarlierLog->Path);
    }
    const TAlternatePaint* Paint() const override { return &ChangePaint; }
};

const TDifferencePresentation Presentation;

TDifferenceChange ShowDifference(TDifference difference) {
    Shown = true;
    Result = std::move(difference);
    ChangePaint.StripColumns = Result.Strip.data();
    ChangePaint.StripColumnCount = int32_t(Result.Strip.size());
    return TDifferenceChange::Shown;
}

}  // namespace

bool DifferenceShown() { return Shown; }

const TPresentation* DifferencePresentation() { return Shown ? &Presentation : nullptr; }

TDifferenceChange CompareWithEarlierCommand(HWND mainWindow, std::wstring& lastChoice) {
    Window = mainWindow;
    if (Shown || Job.Running()) return LeaveDifferenceView();
    const std::wstring path = ChooseLogFile(mainWindow, lastChoice);
    if (path.empty()) return TDifferenceChange::None;
    lastChoice = path;
    if (TakeEarlierLog(path)) StartJob();
    return TDifferenceChange::None;
}

TDifferenceChange LeaveDifferenceView() {
    const bool active = EarlierLog != nullptr;
    Job.Stop();
    Recount = false;
    if (Window) KillTimer(Window, TIMER_DIFFERENCE_PROGRESS);
    Shown = false;
    Result = TDifference();
    Pair = TScanPair();
    EarlierLog.reset();  // after the job has stopped: nothing reads it any more
    return active ? TDifferenceChange::Left : TDifferenceChange::None;
}

TDifferenceChange FinishDifference(WPARAM generation) {
    try {
        if (!Job.Finish(generation)) return TDifferenceChange::None;
    } catch (...) {
        LeaveDifferenceView();
        throw;
    }
    KillTimer(Window, TIMER_DIFFERENCE_PROGRESS);
    TDifference difference = std::move(JobResult);
    Pair.Old = EarlierLog->Records.get();
    // A recount after the settings asks nothing again.
    if (!Shown && !Acceptable(difference)) return LeaveDifferenceView();
    return ShowDifference(std::move(difference));
}

void OnDifferenceProgress() {
    if (Job.Running()) SetWindowTextW(Window, DifferenceProgressCaption(OpenLogPath(), Job.Percent()).c_str());
}

void SuspendDifference() {
    Recount = Shown || Job.Running();
    Job.Stop();
    if (Window) KillTimer(Window, TIMER_DIFFERENCE_PROGRESS);
}

void ResumeDifference() {
    if (!Recount) return;
    Recount = false;
    StartJob();
}
