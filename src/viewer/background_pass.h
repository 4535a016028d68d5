#pragma once
// The open log's pass in the background, and its one home: the unit owns the
// pass's threads, its cancel flag and the generation number of the current
// job. The window hears of the job only through posted messages tagged with
// that generation, so that those of a stopped job are known and dropped on
// arrival; workers never touch a window. A job is stopped and its threads
// joined before the log it reads is released (a new open, exit, failure).
#include <windows.h>

#include "open_pass.h"

// Starts a pass over the open log for a strip of stripWidth columns, which
// reports to window (WM_PASS_PROGRESS, WM_PASS_DONE; wParam: generation).
// A running pass is stopped first. The categories are the bounds of now.
void StartLogPass(HWND window, int32_t stripWidth);

// Cancels the running pass, if any, and waits for its threads: within one
// piece's read (PassPieceRecords records) of each thread.
void StopLogPass();

// The current pass, when generation is its own; null for a stale message.
// The window thread's; valid until the next start or stop.
TOpenPass* PassOf(WPARAM generation);

// For WM_PASS_PROGRESS: the window has shown the progress, so the next may
// be posted (at most one is ever waiting in the queue).
void PassProgressShown();

// For WM_PASS_DONE of the current pass: its threads are joined; rethrows
// what ended it early (a failed read), if anything did.
void FinishLogPass();
