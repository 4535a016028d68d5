/*
 * Runs a long piece of work on a thread of its own while a modal progress dialog holds the caller
 * and keeps messages flowing. The job lives on the caller's stack and both threads reach it: the
 * worker posts its steps and its end to the dialog, and the dialog answers through the cancel
 * flag. The worker starts with the dialog and is joined after it closes, so the caller can then
 * read the stored error without a lock.
 */
#include "background_job.h"

#include <commctrl.h>

#include <atomic>
#include <exception>
#include <thread>

#include "resource_ids.h"
#include "scope_exit.h"
#include "sys_error.h"
#include "window_record.h"

namespace {

constexpr UINT WM_JOB_STEP = WM_APP + 1;  // wParam step, lParam steps
constexpr UINT WM_JOB_DONE = WM_APP + 2;

struct TJobCancelled {};

struct TJob {
    const TJobWork* Work;
    std::wstring What;
    std::atomic<bool> Cancelled{false};
    std::exception_ptr Error;  // written by the worker before its last post
    std::thread Worker;
};

std::atomic<bool> JobRunning{false};

void RunWorker(TJob& job, HWND dialog) {
    const TStepProgress progress = [&job, dialog](int step, int steps) {
        if (job.Cancelled) throw TJobCancelled{};
        // A negative step only checks for a cancel and posts nothing.
        if (step >= 0) PostMessageW(dialog, WM_JOB_STEP, WPARAM(step), LPARAM(steps));
    };
    try {
        (*job.Work)(progress);
    } catch (const TJobCancelled&) {
        job.Cancelled = true;
    } catch (...) {
        // An exception leaving the thread's function would terminate the program, so it is kept
        // here and rethrown by RunWithProgress after the join.
        job.Error = std::current_exception();
    }
    // Reached after success, cancel and failure alike: this message is what closes the dialog.
    PostMessageW(dialog, WM_JOB_DONE, 0, 0);
}

TJob& JobOf(HWND dialog) { return *reinterpret_cast<TJob*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void OnInitDialog(HWND dialog, TJob& job) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&job));
    SetDlgItemTextW(dialog, IDC_PROGRESS_TEXT, job.What.c_str());
    job.Worker = std::thread(RunWorker, std::ref(job), dialog);
}

void OnStep(HWND dialog, WPARAM step, LPARAM steps) {
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    // The total comes with each step, so the work may change it on the way.
    SendMessageW(bar, PBM_SETRANGE32, 0, steps);
    SendMessageW(bar, PBM_SETPOS, step, 0);
}

// The worker sees the flag at its next step; the dialog waits for its end.
void OnCancel(HWND dialog) {
    JobOf(dialog).Cancelled = true;
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    SetDlgItemTextW(dialog, IDC_PROGRESS_TEXT, L"Отмена...");
}

INT_PTR HandleProgressMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: OnInitDialog(dialog, *reinterpret_cast<TJob*>(lParam)); return TRUE;
        case WM_JOB_STEP: OnStep(dialog, wParam, lParam); return TRUE;
        case WM_JOB_DONE: EndDialog(dialog, IDOK); return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) OnCancel(dialog);
            return TRUE;
        case WM_CLOSE: OnCancel(dialog); return TRUE;
    }
    return FALSE;
}

}  // namespace

bool BackgroundJobRunning() { return JobRunning; }

bool RunWithProgress(HWND owner, const std::wstring& what, const TJobWork& work) {
    TJob job;
    job.Work = &work;
    job.What = what;
    JobRunning = true;
    // Clears the flag on the throwing exits below too.
    TScopeExit notRunning([] { JobRunning = false; });
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS), owner,
                                           GuardedDialogProc<HandleProgressMessage>, reinterpret_cast<LPARAM>(&job));
    // Whatever ended the dialog, the worker ends before the log may go.
    if (job.Worker.joinable()) job.Worker.join();
    if (result == -1) RaiseError("Не удалось открыть окно \"%s\"", "Подождите", true);
    if (job.Error) std::rethrow_exception(job.Error);
    // Also false when Cancel came after the work's last check and the work ran to its end.
    return !job.Cancelled;
}
