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
#include "sys_error.h"
#include "user_locale.h"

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

void RunJob(TEarlierLog& log, TScanPair pair, const TDifferencePlan& plan, TWorkerControl& control,
            TDifference& result) {
    if (!log.Records) ReadEarlierRecords(log, control);
    if (control.Cancelled) return;
    pair.Old = log.Records.get();
    ComputeDifference(pair, plan, control, result);
}

std::wstring OutOfOrderText(const std::wstring& path, const TScanRecord* records, int32_t index) {
    return L"LBA в логе \"" + path + L"\" не возрастают: запись " + std::to_wstring(index) + L" (LBA " +
           std::to_wstring(records[index].Lba) + L") не больше предыдущей (LBA " +
           std::to_wstring(records[index - 1].Lba) + L"); сравнивать можно только логи с растущими LBA";
}

}  // namespace

// The panel's five rows of changes (the sixth hidden), F1 … F5, "Курсор:" and
// "Выбран:" with both times, and the views in the changes' colours.
class TDifferenceView::TChangePresentation : public TPresentation {
public:
    explicit TChangePresentation(const TDifferenceView& view) : view_(view) {}

    TPanelRow PanelRow(int row) const override {
        if (row >= ChangeCount) return {L"", 0, 0, "", false};
        const size_t change = size_t(RowChanges[row]);
        return {RowLabels[row], ChangeColors[change], view_.result_.Counts[change],
                ShareText(int32_t(view_.result_.Counts[change]), int32_t(view_.TotalCount())), true};
    }
    long long PanelTotal() const override { return view_.TotalCount(); }
    std::wstring SearchItem(int) const override { return {}; }

    TBlockText Block(int32_t index) const override {
        const TScanPair& pair = view_.pair_;
        const TScanRecord* records = view_.log_.Log.Records;
        const int32_t old = MatchingOldRecord(pair, index);
        uint8_t change = 0;
        LookUpChanges(pair, index, 1, &change);
        return {std::to_string(records[index].Lba),
                BothTimesText(old >= 0, old >= 0 ? pair.Old[old].Time : 0, records[index].Time,
                              UserDecimalSeparator()),
                ChangeColors[change]};
    }

    int32_t FindNext(int n, int32_t start) const override {
        return n >= 1 && n <= ChangeCount ? FindChange(view_.pair_, start, RowChanges[n - 1]) : -1;
    }

    std::wstring Caption(const std::wstring&) const override {
        return DifferenceCaption(OpenLogPath(view_.log_), view_.earlierLog_->Path);
    }
    const TAlternatePaint* Paint() const override { return &view_.changePaint_; }

private:
    const TDifferenceView& view_;
};

TDifferenceView::TDifferenceView(HWND window, const TOpenLog& log, const TViewerSettings& settings)
    : window_(window),
      log_(log),
      settings_(settings),
      changePaint_{ChangePalette, ChangeCount,
                   [this](int32_t first, int32_t count, uint8_t* indices) {
                       LookUpChanges(pair_, first, count, indices);
                   },
                   nullptr, 0},
      presentation_(std::make_unique<TChangePresentation>(*this)) {}

TDifferenceView::~TDifferenceView() { Leave(); }

int32_t TDifferenceView::StripWidth() const {
    RECT client = {};
    GetClientRect(GetDlgItem(window_, IDC_SCALE_VIEW), &client);
    return client.right > 0 ? int32_t(client.right) : 1;
}

void TDifferenceView::StartJob() {
    pair_.New = log_.Log.Records;
    pair_.NewCount = log_.Log.RecordCount;
    pair_.Bounds = settings_.Scheme.Bounds;
    const TDifferencePlan plan = {StripWidth(), PassThreadCount()};
    const int64_t reads = earlierLog_->Records ? 0 : ReadPieceCount(earlierLog_->Count);
    TEarlierLog* log = earlierLog_.get();
    TDifference* result = &jobResult_;
    const TScanPair pair = pair_;
    job_.Start([log, pair, plan, result](TWorkerControl& control) { RunJob(*log, pair, plan, control, *result); },
               DoneMessage(window_, WM_DIFFERENCE_DONE), reads + DifferenceChunkCount(pair_, plan));
    SetTimer(window_, TIMER_DIFFERENCE_PROGRESS, 100, nullptr);
    OnProgress();
}

void TDifferenceView::ShowError(const std::wstring& text) const { ShowMessageBox(window_, text); }

// Checks the earlier log as the open command does and keeps its file for the
// job to read; the open log is not touched.
bool TDifferenceView::TakeEarlierLog(const std::wstring& path) {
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
        pair_.Old = nullptr;
        pair_.OldCount = log->Count;
        earlierLog_ = std::move(log);
        return true;
    } catch (const std::exception& error) {
        ShowError(ErrorText(error));
        return false;
    }
}

// Whether the counted difference may be shown: both logs rise, and logs
// that are plainly of other disks are shown only when the user wants them.
bool TDifferenceView::Acceptable(const TDifference& difference) {
    if (difference.OldOutOfOrder >= 0) {
        ShowError(OutOfOrderText(earlierLog_->Path, pair_.Old, difference.OldOutOfOrder));
        return false;
    }
    if (difference.NewOutOfOrder >= 0) {
        ShowError(OutOfOrderText(OpenLogPath(log_), pair_.New, difference.NewOutOfOrder));
        return false;
    }
    if (!PlainlyDifferentDisks(difference)) return true;
    const auto utf8 = [](const std::wstring& path) { return NarrowFrom(path, CP_UTF8); };
    const std::wstring text =
        WideFrom(OtherDisksText(utf8(earlierLog_->Path), utf8(OpenLogPath(log_)), DiskSignsOf(difference)),
                 CP_UTF8) +
        L"\n\nВсё равно сравнить?";
    return ShowMessageBox(window_, text, L"Сравнение", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES;
}

int64_t TDifferenceView::TotalCount() const {
    int64_t total = 0;
    for (int64_t count : result_.Counts) total += count;
    return total;
}

TDifferenceChange TDifferenceView::Show(TDifference difference) {
    shown_ = true;
    result_ = std::move(difference);
    changePaint_.StripColumns = result_.Strip.data();
    changePaint_.StripColumnCount = int32_t(result_.Strip.size());
    return TDifferenceChange::Shown;
}

const TPresentation* TDifferenceView::Presentation() const { return shown_ ? presentation_.get() : nullptr; }

TDifferenceChange TDifferenceView::CompareCommand(std::wstring& lastChoice) {
    if (shown_ || job_.Running()) return Leave();
    const std::wstring path = ChooseLogFile(window_, lastChoice);
    if (path.empty()) return TDifferenceChange::None;
    lastChoice = path;
    if (TakeEarlierLog(path)) StartJob();
    return TDifferenceChange::None;
}

TDifferenceChange TDifferenceView::Leave() {
    const bool active = earlierLog_ != nullptr;
    job_.Stop();
    recount_ = false;
    KillTimer(window_, TIMER_DIFFERENCE_PROGRESS);
    shown_ = false;
    result_ = TDifference();
    pair_ = TScanPair();
    earlierLog_.reset();  // after the job has stopped: nothing reads it any more
    return active ? TDifferenceChange::Left : TDifferenceChange::None;
}

TDifferenceChange TDifferenceView::Finish(WPARAM generation) {
    try {
        if (!job_.Finish(generation)) return TDifferenceChange::None;
    } catch (...) {
        Leave();
        throw;
    }
    KillTimer(window_, TIMER_DIFFERENCE_PROGRESS);
    TDifference difference = std::move(jobResult_);
    pair_.Old = earlierLog_->Records.get();
    // A recount after the settings asks nothing again.
    if (!shown_ && !Acceptable(difference)) return Leave();
    return Show(std::move(difference));
}

void TDifferenceView::OnProgress() {
    if (job_.Running())
        SetWindowTextW(window_, DifferenceProgressCaption(OpenLogPath(log_), job_.Percent()).c_str());
}

void TDifferenceView::Suspend() {
    recount_ = shown_ || job_.Running();
    job_.Stop();
    KillTimer(window_, TIMER_DIFFERENCE_PROGRESS);
}

void TDifferenceView::Resume() {
    if (!recount_) return;
    recount_ = false;
    StartJob();
}
