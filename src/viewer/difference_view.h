#pragma once
// The difference view: the open log against an earlier scan of the same
// disk, one of the main window's presentations. Owns the earlier log's
// records and the one background job that reads them and counts the
// difference (WM_DIFFERENCE_DONE, its progress on TIMER_DIFFERENCE_PROGRESS);
// everything here runs on the main window's thread. The main window owns the
// view and shows what each call returns: the difference's presentation once
// it is shown, the open log's categories once it is left.
#include <windows.h>

#include <memory>
#include <string>

#include "alternate_paint.h"
#include "background_worker.h"
#include "open_log.h"
#include "presentation.h"
#include "scan_difference.h"
#include "settings_store.h"

enum class TDifferenceChange {
    None,   // the presentation stays
    Shown,  // Presentation() is shown from now on
    Left,   // the open log is shown as after opening it
};

struct TEarlierLog;

class TDifferenceView {
public:
    // window: the main window, which the job's messages go to; log and
    // settings: its own, which outlive the view.
    TDifferenceView(HWND window, const TOpenLog& log, const TViewerSettings& settings);
    ~TDifferenceView();  // leaves the view: the job stops before anything it reads goes
    TDifferenceView(const TDifferenceView&) = delete;
    TDifferenceView& operator=(const TDifferenceView&) = delete;

    // The command: choose the earlier log and compare, or leave the view when
    // it is shown or being counted. The open dialog starts at lastChoice, the
    // path chosen last in any open dialog, and a new choice replaces it.
    TDifferenceChange CompareCommand(std::wstring& lastChoice);
    // Leaves the view (and stops its job) if it is shown or being counted.
    TDifferenceChange Leave();
    bool Shown() const { return shown_; }
    // Shown or being counted: the open log's records are read or painted as a difference.
    bool Active() const { return earlierLog_ != nullptr; }
    // The view's presentation while it is shown, else null.
    const TPresentation* Presentation() const;

    // For WM_DIFFERENCE_DONE: the counted difference is shown, once its logs
    // are found fit (which may ask). A job that failed (the earlier log's
    // medium) leaves the view and raises its error, which names the file, for
    // the caller to show.
    TDifferenceChange Finish(WPARAM generation);
    // For TIMER_DIFFERENCE_PROGRESS: the job's percent in the caption.
    void OnProgress();

    // Settings: the job stops while they change, and the view is counted anew under the new bounds.
    void Suspend();
    void Resume();

private:
    class TChangePresentation;

    void StartJob();
    bool TakeEarlierLog(const std::wstring& path);
    bool Acceptable(const TDifference& difference);
    void ShowError(const std::wstring& text) const;
    int32_t StripWidth() const;
    int64_t TotalCount() const;
    TDifferenceChange Show(TDifference difference);

    const HWND window_;
    const TOpenLog& log_;
    const TViewerSettings& settings_;
    std::unique_ptr<TEarlierLog> earlierLog_;
    TScanPair pair_;
    TDifference result_;
    bool shown_ = false;    // the views paint the difference
    bool recount_ = false;  // a job stopped for the settings, to be started again
    TAlternatePaint changePaint_;
    std::unique_ptr<TChangePresentation> presentation_;
    // The one job: the earlier log's records read, then the difference counted.
    TDifference jobResult_;  // the job's; taken on the window thread after its end
    TBackgroundWorker job_;  // last: stopped and joined before the rest goes
};
