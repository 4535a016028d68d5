#pragma once
// Long work over the open log behind a small modal progress dialog: the work
// runs under a worker (background_worker.h) while the window thread waits in
// the dialog, whose "Отмена" stops the work at its next step. The main window
// is disabled meanwhile, and the log stays mapped: the dialog returns only
// after the work has ended.
#include <windows.h>

#include <functional>
#include <string>

#include "log_exports.h"

using TJobWork = std::function<void(const TStepProgress& progress)>;

// Runs work on a worker; its progress moves the dialog's bar (a negative step
// only looks at the cancel), or throws once "Отмена" was pressed. True when the
// work finished, false when it was cancelled. An exception of the work is
// raised again here, on the window thread.
bool RunWithProgress(HWND owner, const std::wstring& what, const TJobWork& work);

// True while a job runs: nothing may replace the log it reads.
bool BackgroundJobRunning();
