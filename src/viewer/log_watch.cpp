#include "log_watch.h"

#include "navigation.h"
#include "resource_ids.h"
#include "scan_log_loader.h"
#include "view_layout.h"

namespace {

// A look each this often in any case: notifications are missed on shares and under some file systems.
constexpr UINT LookIntervalMs = 250;
// New records beyond this many (16 MiB) are taken on the worker, as the open
// pass takes them: a log opened part way through or dumped at once.
constexpr int64_t LargeGrowthRecords = int64_t(1) << 20;
// A notification within this of the last look waits for the timer: a writer
// of many small pieces would otherwise ask for a look at each.
constexpr int64_t NoticeGapMs = 50;

TMapLayout LayoutOf(HWND blockView) {
    TMapLayout layout;
    SendMessageA(blockView, VIEW_GETLAYOUT, 0, LPARAM(&layout));
    return layout;
}

// The folder a log lies in, as a path the notification takes.
std::wstring FolderOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return L".";
    return path.substr(0, separator + 1);
}

// The map laid out for the records now; its first block stays in the top
// row, unless the last row was in view: then it stays in view, as a
// terminal follows its output.
void ShowGrownMap(HWND blockView, const TOpenLog& log, bool followEnd) {
    const int32_t topRow = LayoutOf(blockView).TopRow;
    SendMessageA(blockView, VIEW_RELAYOUT, VIEW_GROWN | (followEnd ? VIEW_TO_LAST_ROW : 0), 0);
    const TMapLayout layout = LayoutOf(blockView);
    if (followEnd && layout.TopRow != topRow)
        ShowTopLba(blockView, log, int32_t(int64_t(layout.TopRow) * layout.BlocksPerRow));
}

int32_t StripWidth(HWND scaleView) {
    RECT strip = {};
    GetClientRect(scaleView, &strip);
    return strip.right;
}

}  // namespace

TLogWatch::~TLogWatch() { CloseNotice(); }

void TLogWatch::Begin(const TWatchedViews& views, const TOpenLog& log, TOpenPass& pass,
                      const TCategoryBounds& bounds) {
    End();
    if (!log.File) return;
    views_ = views;
    const TOpenPassPlan& plan = pass.Plan();
    tally_ = std::make_unique<TGrowingTally>(bounds, pass.Counts(), plan.RecordCount, pass.StripColumns(),
                                             pass.FinishedColumns(), plan.GroupSize, StripWidth(views.ScaleView));
    passRecords_ = plan.RecordCount;
    const int64_t now = int64_t(GetTickCount64());
    follower_ = std::make_unique<TLogFollower>(log, now);
    lastLook_ = now;
    besideWriter_ = log.File->BeingWritten && log.File->Path != idlePath_;
    grown_ = false;
    OpenNotice(log.File->Path);
    SetTimer(views_.Window, TIMER_LOG_LOOK, LookIntervalMs, nullptr);
}

void TLogWatch::End() {
    if (follower_) KillTimer(views_.Window, TIMER_LOG_LOOK);
    CloseNotice();
    follower_.reset();
    tally_.reset();
    besideWriter_ = grown_ = growthPending_ = false;
    writerGonePath_.clear();
}

void TLogWatch::OpenNotice(const std::wstring& logPath) {
    const HANDLE notice = FindFirstChangeNotificationW(FolderOf(logPath).c_str(), FALSE,
                                                       FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    notice_ = notice == INVALID_HANDLE_VALUE ? nullptr : notice;  // none: the timer alone
}

void TLogWatch::CloseNotice() {
    if (notice_) FindCloseChangeNotification(notice_);
    notice_ = nullptr;
}

bool TLogWatch::NoticeWantsLook(int64_t now) {
    if (!notice_) return false;
    if (!FindNextChangeNotification(notice_)) CloseNotice();
    return now - lastLook_ >= NoticeGapMs;
}

bool TLogWatch::Growing() const { return follower_ && follower_->Growing() && (besideWriter_ || grown_); }

// An idle log that has become longer since: its writer went on.
bool TLogWatch::GrewSinceStop(const TOpenLog& log) const {
    LARGE_INTEGER size = {};
    return GetFileSizeEx(log.File->FileHandle, &size) && uint64_t(size.QuadPart) > log.File->SizeLow;
}

void TLogWatch::ShowNewRecords(const TOpenLog& log, bool followEnd) {
    ShowGrownMap(views_.BlockView, log, followEnd);
    SendMessageA(views_.ScaleView, SCALEVIEW_SHOWCOLUMNS, WPARAM(tally_->StripColumns(StripWidth(views_.ScaleView), columns_)),
                 LPARAM(columns_.data()));
}

TLookResult TLogWatch::Look(TOpenLog& log, int64_t now) {
    TLookResult result;
    if (!follower_) return result;
    lastLook_ = now;
    if (!follower_->Growing()) {
        if (!GrewSinceStop(log)) return result;
        follower_ = std::make_unique<TLogFollower>(log, now);
    }
    const bool wasGrowing = Growing();
    const std::string header = log.Log.HeaderText;
    const TMapLayout layout = LayoutOf(views_.BlockView);
    const TGrowthStep step = follower_->Look(log, now, {}, writerGonePath_ == log.File->Path);
    const int64_t newRecords = step.EndOfNewRecords - step.FirstNewRecord;
    if (newRecords > LargeGrowthRecords) {
        grown_ = growthPending_ = true;
        followEnd_ = layout.TopRow == layout.MaxTopRow;
        result.LargeGrowthFrom = step.FirstNewRecord;
    } else if (newRecords > 0) {
        tally_->Add(log.Log.Records + step.FirstNewRecord, newRecords);
        grown_ = true;
        ShowNewRecords(log, layout.TopRow == layout.MaxTopRow);
        result.NewRecords = true;
    }
    if (step.HeaderChanged) log.Log.HeaderText = GrowingHeaderText(follower_->HeaderBytes());
    if (step.Stopped) {
        writerGonePath_.clear();
        idlePath_ = log.File->Path;
        besideWriter_ = grown_ = false;
        // The strip exactly as a fresh open draws it, once.
        if (tally_->Records() != passRecords_) SendMessageA(views_.ScaleView, SCALEVIEW_REDRAW, 0, 0);
    }
    result.HeaderChanged = log.Log.HeaderText != header;
    result.CaptionChanged = result.NewRecords || Growing() != wasGrowing;
    return result;
}

void TLogWatch::WriterGone(const std::wstring& path) {
    // A log that has stopped growing already is ordinary: a growth after that is another writer's.
    if (follower_ && follower_->Growing()) writerGonePath_ = path;
}

TLookResult TLogWatch::GrowthTaken(const TOpenLog& log) {
    growthPending_ = false;
    ShowNewRecords(log, followEnd_);
    TLookResult result;
    result.NewRecords = result.CaptionChanged = true;
    return result;
}
