#include "progress_dialog.h"

#include <commctrl.h>

#include <atomic>

#include "background_worker.h"
#include "done_message.h"
#include "resource_ids.h"
#include "scope_exit.h"
#include "sys_error.h"
#include "viewer_process.h"
#include "window_record.h"

namespace {

// The bar follows the work this often.
constexpr UINT ProgressMs = 50;

struct TJobCancelled {};

struct TJob {
    const TJobWork* Work;
    std::wstring What;
    TBackgroundWorker Worker;
    uintptr_t Generation = 0;  // of the work, once the dialog has started it
};

// The work as the worker runs it: a cancel seen at a step ends it as finished
// work, the worker's flag telling the two apart.
void RunWork(const TJobWork& work, TWorkerControl& control) {
    const TStepProgress progress = [&control](int step, int steps) {
        if (control.Cancelled) throw TJobCancelled{};
        if (step < 0) return;
        control.Total = steps;
        control.ChunksDone = step;
    };
    try {
        work(progress);
    } catch (const TJobCancelled&) {
    }
}

TJob& JobOf(HWND dialog) { return *reinterpret_cast<TJob*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void OnInitDialog(HWND dialog, TJob& job) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&job));
    SetDlgItemTextW(dialog, IDC_PROGRESS_TEXT, job.What.c_str());
    const TJobWork& work = *job.Work;
    job.Generation = job.Worker.Start([&work](TWorkerControl& control) { RunWork(work, control); },
                                      DoneMessage(dialog, WM_JOB_DONE));
    SetTimer(dialog, TIMER_JOB_PROGRESS, ProgressMs, nullptr);
}

// The bar shows the last step the work reported; nothing before its first.
void OnProgressTimer(HWND dialog) {
    const TWorkerControl& control = JobOf(dialog).Worker.Control();
    const int64_t steps = control.Total;
    if (steps <= 0) return;
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    SendMessageW(bar, PBM_SETRANGE32, 0, LPARAM(steps));
    SendMessageW(bar, PBM_SETPOS, WPARAM(control.ChunksDone.load()), 0);
}

void OnJobDone(HWND dialog, WPARAM generation) {
    if (generation != JobOf(dialog).Generation) return;
    KillTimer(dialog, TIMER_JOB_PROGRESS);
    EndDialog(dialog, IDOK);
}

// The worker sees the flag at its next step; the dialog waits for its end.
void OnCancel(HWND dialog) {
    JobOf(dialog).Worker.Cancel();
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    SetDlgItemTextW(dialog, IDC_PROGRESS_TEXT, L"Отмена...");
}

INT_PTR HandleProgressMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: OnInitDialog(dialog, *reinterpret_cast<TJob*>(lParam)); return TRUE;
        case WM_TIMER:
            if (wParam == TIMER_JOB_PROGRESS) OnProgressTimer(dialog);
            return TRUE;
        case WM_JOB_DONE: OnJobDone(dialog, wParam); return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) OnCancel(dialog);
            return TRUE;
        case WM_CLOSE: OnCancel(dialog); return TRUE;
    }
    return FALSE;
}

}  // namespace

bool BackgroundJobRunning() { return ViewerProcess.JobRunning; }

bool RunWithProgress(HWND owner, const std::wstring& what, const TJobWork& work) {
    TJob job;
    job.Work = &work;
    job.What = what;
    ViewerProcess.JobRunning = true;
    TScopeExit notRunning([] { ViewerProcess.JobRunning = false; });
    const INT_PTR result = ShowModalDialog<HandleProgressMessage>(owner, IDD_PROGRESS, &job);
    if (result == -1) {
        job.Worker.Stop();  // the work ends before the log may go
        RaiseError("Не удалось открыть окно \"%s\"", "Подождите", true);
    }
    job.Worker.Finish(job.Generation);  // joined; raises what the work raised
    return !job.Worker.Cancelled();
}
