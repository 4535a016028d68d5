#include "difference_view.h"

#include <memory>
#include <string>
#include <thread>

#include "alternate_paint.h"
#include "block_search.h"
#include "categories.h"
#include "code_page_text.h"
#include "difference_text.h"
#include "main_window.h"
#include "main_window_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "scan_difference.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "settings_store.h"
#include "shared_resources.h"
#include "vararuvido_ctls.h"
#include "navigation.h"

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

// The earlier log, mapped for as long as it is compared; the open log is the new one.
std::unique_ptr<TMappedFile> EarlierLog;
TScanPair Pair;
TDifference Result;
HWND Window;        // the main window, which the job's messages go to
bool Shown = false;  // the views paint the difference
bool Recount = false;  // a job stopped for the settings, to be started again

void BlockIndices(int32_t first, int32_t count, uint8_t* indices) { LookUpChanges(Pair, first, count, indices); }

TAlternatePaint Paint = {ChangePalette, ChangeCount, BlockIndices, nullptr, 0};

// The one background job: its thread, its cancel flag and its generation.
// The window thread starts, stops and joins it; the thread touches no window
// and only posts WM_DIFFERENCE_DONE.
class TDifferenceJob {
public:
    ~TDifferenceJob() { Stop(); }

    void Start(const TScanPair& pair, int32_t stripWidth) {
        Stop();
        control_ = std::make_unique<TPassControl>();
        const TDifferencePlan plan = {stripWidth, PassThreadCount()};
        chunks_ = DifferenceChunkCount(pair, plan);
        const WPARAM generation = ++generation_;
        TPassControl* control = control_.get();
        thread_ = std::thread([this, pair, plan, control, generation] {
            bool finished = false;
            try {
                finished = ComputeDifference(pair, plan, *control, result_);
            } catch (...) {
                finished = false;  // no room for the pass: the view is left
            }
            PostMessageA(Window, WM_DIFFERENCE_DONE, generation, finished);
        });
    }

    // Cancels the job and waits for it: afterwards no thread reads either mapping.
    void Stop() {
        if (!thread_.joinable()) return;
        control_->Cancelled = true;
        thread_.join();
        ++generation_;  // its message, still on its way, is dropped
    }

    bool Running() const { return thread_.joinable(); }

    // The result of the job of generation, once it has posted; false for a stale message.
    bool Take(WPARAM generation, TDifference& result) {
        if (generation != generation_ || !thread_.joinable()) return false;
        thread_.join();
        result = std::move(result_);
        return true;
    }

    int Percent() const {
        return chunks_ > 0 ? int(control_->ChunksDone.load(std::memory_order_acquire) * 100 / chunks_) : 100;
    }

private:
    std::thread thread_;
    std::unique_ptr<TPassControl> control_;
    WPARAM generation_ = 0;
    int64_t chunks_ = 0;
    TDifference result_;
};

TDifferenceJob Job;

int32_t StripWidth() {
    RECT client = {};
    GetClientRect(GetDlgItem(Window, IDC_SCALE_VIEW), &client);
    return client.right > 0 ? int32_t(client.right) : 1;
}

void StartJob() {
    Pair.New = OpenLog.Log.Records;
    Pair.NewCount = OpenLog.Log.RecordCount;
    Pair.Bounds = Settings.Scheme.Bounds;
    Job.Start(Pair, StripWidth());
    SetTimer(Window, DifferenceProgressTimer, 100, nullptr);
    OnDifferenceProgress();
}

void ShowError(const std::string& text) {
    MessageBoxA(Window, text.c_str(), "Ошибка", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

// Maps and checks the earlier log as the open command does; the open log is not touched.
bool MapEarlierLog(const std::wstring& path) {
    try {
        auto file = std::make_unique<TMappedFile>(path);
        const TCheckedLog log = CheckScanLog(*file);
        Pair.Old = reinterpret_cast<const TScanRecord*>(file->Data + log.Layout.RecordsOffset);
        Pair.OldCount = log.Layout.RecordCount;
        EarlierLog = std::move(file);
        return true;
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
}

std::string OutOfOrderText(const std::string& path, const TScanRecord* records, int32_t index) {
    return "LBA в логе \"" + path + "\" не возрастают: запись " + std::to_string(index) + " (LBA " +
           std::to_string(records[index].Lba) + ") не больше предыдущей (LBA " +
           std::to_string(records[index - 1].Lba) + "); сравнивать можно только логи с растущими LBA";
}

// Whether the counted difference may be shown: both logs rise, and logs
// that are plainly of other disks are shown only when the user wants them.
bool Acceptable(const TDifference& difference) {
    if (difference.OldOutOfOrder >= 0) {
        ShowError(OutOfOrderText(EarlierLog->FileName, Pair.Old, difference.OldOutOfOrder));
        return false;
    }
    if (difference.NewOutOfOrder >= 0) {
        ShowError(OutOfOrderText(OpenLog.Log.FileName, Pair.New, difference.NewOutOfOrder));
        return false;
    }
    if (!PlainlyDifferentDisks(difference)) return true;
    const auto utf8 = [](const std::string& path) { return NarrowFrom(WideFrom(path, CP_ACP), CP_UTF8); };
    const std::wstring text =
        WideFrom(OtherDisksText(utf8(EarlierLog->FileName), utf8(OpenLog.Log.FileName), DiskSignsOf(difference)),
                 CP_UTF8) +
        L"\n\nВсё равно сравнить?";
    return MessageBoxW(Window, text.c_str(), L"Сравнение", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES;
}

void ShowPanel() {
    int64_t total = 0;
    for (int64_t count : Result.Counts) total += count;
    for (int row = 0; row < ChangeCount; ++row) {
        const size_t change = size_t(RowChanges[row]);
        ShowPanelRow(row, RowLabels[row], ChangeColors[change], Result.Counts[change],
                     ShareText(int32_t(Result.Counts[change]), int32_t(total)), true);
    }
    ShowPanelRow(ChangeCount, L"", 0, 0, "", false);
    ShowPanelTotal(total);
}

void ShowDifference() {
    Shown = true;
    Paint.StripColumns = Result.Strip.data();
    Paint.StripColumnCount = int32_t(Result.Strip.size());
    AlternatePaint = &Paint;
    ShowPanel();
    RepaintLogViews();
    SetWindowTextA(Window, DifferenceCaption(OpenLog.Log.FileName, EarlierLog->FileName).c_str());
}

}  // namespace

bool DifferenceShown() { return Shown; }

void CompareWithEarlierCommand(HWND mainWindow) {
    Window = mainWindow;
    if (Shown || Job.Running()) {
        LeaveDifferenceView();
        return;
    }
    if (!GetOpenFileNameW(&OpenLogDialog)) return;
    if (MapEarlierLog(FileNameBuffer)) StartJob();
}

void LeaveDifferenceView() {
    const bool active = EarlierLog != nullptr;
    Job.Stop();
    Recount = false;
    if (Window) KillTimer(Window, DifferenceProgressTimer);
    Shown = false;
    AlternatePaint = nullptr;
    Result = TDifference();
    EarlierLog.reset();  // after the job has stopped: nothing reads it any more
    if (active) ShowLogAsOpened();
}

void OnDifferenceDone(WPARAM generation, LPARAM finished) {
    TDifference difference;
    if (!Job.Take(generation, difference)) return;
    KillTimer(Window, DifferenceProgressTimer);
    // A recount after the settings asks nothing again.
    if (!finished || (!Shown && !Acceptable(difference))) {
        LeaveDifferenceView();
        return;
    }
    Result = std::move(difference);
    ShowDifference();
}

void OnDifferenceProgress() {
    if (Job.Running()) SetWindowTextA(Window, DifferenceProgressCaption(OpenLog.Log.FileName, Job.Percent()).c_str());
}

void SuspendDifference() {
    Recount = Shown || Job.Running();
    Job.Stop();
    if (Window) KillTimer(Window, DifferenceProgressTimer);
}

void ResumeDifference() {
    if (!Recount) return;
    Recount = false;
    StartJob();
}

void FindNextChange(HWND view, int row) {
    if (row < 1 || row > ChangeCount) return;
    const int32_t start = SearchStartIndex(TopRow, MaxTopRow, BlocksPerRow, OpenLog.Log.RecordCount);
    ShowFoundBlock(view, FindChange(Pair, start, RowChanges[row - 1]));
}

void ShowDifferenceBlock(HWND lbaField, HWND timeField, HWND colorBox, int32_t index) {
    std::string lba;
    std::wstring times;
    COLORREF color = 0;
    if (index >= 0) {
        const int32_t old = MatchingOldRecord(Pair, index);
        lba = std::to_string(OpenLog.Log.Records[index].Lba);
        times = BothTimesText(old >= 0, old >= 0 ? Pair.Old[old].Time : 0, OpenLog.Log.Records[index].Time,
                              UserDecimalSeparator());
        uint8_t change = 0;
        LookUpChanges(Pair, index, 1, &change);
        color = ChangeColors[change];
    }
    SetWindowTextA(lbaField, lba.c_str());
    SetWindowTextW(timeField, times.c_str());
    SendMessageA(colorBox, COLORBOX_SETCOLOR, color, 0);
}
