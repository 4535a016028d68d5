#pragma once
// The open log's pass in the background: its threads run under one worker
// (background_worker.h), which owns the driver thread, the cancel flag and
// the generation of the current pass. The window reads the pass's progress
// on its timer (TIMER_PASS_PROGRESS) and hears of its end through
// WM_PASS_DONE tagged with the generation; workers never touch a window. A
// pass is stopped and its threads joined before the log it reads is released
// (a new open, exit, failure).
#include <windows.h>

#include "open_pass.h"

// Starts a pass over the open log for a strip of stripWidth columns, which
// posts WM_PASS_DONE (wParam: its generation) to window at its end. A
// running pass is stopped first. The categories are the bounds of now.
void StartLogPass(HWND window, int32_t stripWidth);

// Cancels the running pass, if any, and waits for its threads: within one
// piece's read (PassPieceRecords records) of each thread.
void StopLogPass();

// The pass while it runs, for its progress on the window thread; null when
// none runs.
TOpenPass* RunningPass();

// For WM_PASS_DONE: the pass when generation is the current one's (its
// threads are joined then), null for a stale message; rethrows what ended
// it early (a failed read), if anything did. Valid until the next start or stop.
TOpenPass* FinishLogPass(WPARAM generation);
