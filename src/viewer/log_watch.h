#pragma once
// What the main window does at each look at its open log, which another
// process may still be writing: the log's folder's change notification and
// a timer (TIMER_LOG_LOOK) ask for looks; a look takes the new whole records
// into the counts, the strip and the map, which follows the end when its
// last row was in view. A log idle for GrowthIdleMilliseconds is an ordinary
// log again, until it grows once more. Runs on the window's thread only, and
// only while nothing else reads the view a look may release.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "categories.h"
#include "growing_tally.h"
#include "log_follower.h"
#include "open_log.h"
#include "open_pass.h"

// The controls a look redraws; the main window's, borrowed.
struct TWatchedViews {
    HWND Window = nullptr;
    HWND BlockView = nullptr;
    HWND ScaleView = nullptr;
};

// What a look changed of what the main window fills itself.
struct TLookResult {
    bool NewRecords = false;     // the counts and the total
    bool HeaderChanged = false;  // the header's text
    bool CaptionChanged = false;
    // A growth too large for the window's thread: its records from here on
    // go to Tally() on the worker, and GrowthTaken() shows them.
    int64_t LargeGrowthFrom = -1;
};

class TLogWatch {
public:
    TLogWatch() = default;
    ~TLogWatch();
    TLogWatch(const TLogWatch&) = delete;
    TLogWatch& operator=(const TLogWatch&) = delete;

    // Follows log from the end of its open pass, whose counts and strip are
    // taken on (bounds: the pass's). A log without a file is not followed.
    void Begin(const TWatchedViews& views, const TOpenLog& log, TOpenPass& pass, const TCategoryBounds& bounds);
    // No more looks until the next Begin: the log is counted anew or goes.
    void End();

    // The change notification of the followed log's folder, else null.
    HANDLE ChangeNotice() const { return notice_; }
    // For the notification: armed again; true when a look is due (none
    // was made just before).
    bool NoticeWantsLook(int64_t now);

    // One look at log (now: GetTickCount64). Raises, naming the file, when the
    // log shrank, was replaced or stopped with a partial tail.
    TLookResult Look(TOpenLog& log, int64_t now);

    // The writer of the log at path has ended (the window's own scan): the
    // first look that finds nothing new makes it an ordinary log, without
    // waiting for it to be idle.
    void WriterGone(const std::wstring& path);

    // The tally a large growth is taken into (only while Begin's follow lasts).
    TGrowingTally& Tally() { return *tally_; }
    // Once the worker has taken the large growth: what it changed.
    TLookResult GrowthTaken(const TOpenLog& log);
    bool TakingGrowth() const { return growthPending_; }

    // Shown as being written: opened beside a writer, or grown since it was
    // opened, and not idle since.
    bool Growing() const;
    // The counts of every record taken so far.
    TCategoryCounts Counts() const { return tally_ ? tally_->Counts() : TCategoryCounts{}; }

private:
    void OpenNotice(const std::wstring& logPath);
    void CloseNotice();
    bool GrewSinceStop(const TOpenLog& log) const;
    void ShowNewRecords(const TOpenLog& log, bool followEnd);

    TWatchedViews views_;
    std::unique_ptr<TLogFollower> follower_;  // null: not followed
    std::unique_ptr<TGrowingTally> tally_;
    int64_t passRecords_ = 0;  // the strip is the pass's while no record came since
    int64_t lastLook_ = 0;
    bool growthPending_ = false;  // a large growth is being taken on the worker
    bool followEnd_ = false;      // its map follows the end
    bool besideWriter_ = false;  // opened with write sharing and not yet idle
    bool grown_ = false;         // records came since the follow began or went on
    std::wstring writerGonePath_;  // the log whose writer ended: its next look is the last of its growth
    std::wstring idlePath_;      // the log that went idle last: no longer shown as written, whoever holds it
    HANDLE notice_ = nullptr;    // owned: FindCloseChangeNotification
    std::vector<TStripColumn> columns_;
};
