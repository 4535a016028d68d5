#pragma once
// The open log's pass in the background: its threads run under one worker
// (background_worker.h), which owns the driver thread, the cancel flag and
// the generation of the current pass. The window reads the pass's progress
// on its timer (TIMER_PASS_PROGRESS) and hears of its end through
// WM_PASS_DONE tagged with the generation; workers never touch a window. A
// pass is stopped and its threads joined before the log it reads is released
// (a new open, exit, failure).
#include <windows.h>

#include <memory>

#include "background_worker.h"
#include "categories.h"
#include "open_log.h"
#include "open_pass.h"
#include "view_layout.h"

class TGrowingTally;
class TLogReader;

// The main window owns one; it is stopped before the log it reads goes.
class TLogPass {
public:
    TLogPass();
    ~TLogPass();  // stops the pass
    TLogPass(const TLogPass&) = delete;
    TLogPass& operator=(const TLogPass&) = delete;

    // Starts a pass over log for a strip of stripWidth columns, counted by
    // bounds, which posts WM_PASS_DONE (wParam: its generation) to window at
    // its end. The shown records are read first, alone. A running pass is
    // stopped first.
    void Start(HWND window, int32_t stripWidth, const TOpenLog& log, const TCategoryBounds& bounds,
               TShownRecords shown);

    // Takes log's records from first on into tally on the worker, read as
    // the pass reads them: a growth too large for the window's thread. Posts
    // WM_PASS_DONE at its end, for FinishGrowth; tally is the caller's, and
    // not to be touched until then or a stop. A running pass is stopped first.
    void StartGrowth(HWND window, const TOpenLog& log, int64_t first, TGrowingTally& tally);

    // Cancels the running pass, if any, and waits for its threads: within one
    // piece's read (PassPieceRecords records) of each thread.
    void Stop();

    // The pass while it runs, for its progress on the window thread; null
    // when none runs.
    TOpenPass* Running();

    // For WM_PASS_DONE: the pass when generation is the current one's (its
    // threads are joined then), null for a stale message; rethrows what ended
    // it early (a failed read), if anything did. Valid until the next start or stop.
    TOpenPass* Finish(WPARAM generation);
    // The same for a growth: false for a stale message.
    bool FinishGrowth(WPARAM generation) { return worker_.Finish(generation); }

    // A pass or a growth whose end has not been taken: it may read the log.
    bool Busy() const { return worker_.Running(); }

private:
    // The pass started last and what it reads through; kept until the next
    // start or stop, after its thread has ended.
    std::unique_ptr<TOpenPass> pass_;
    std::unique_ptr<TLogReader> reader_;  // null: the records are in memory only (no file behind them)
    TBackgroundWorker worker_;
};
