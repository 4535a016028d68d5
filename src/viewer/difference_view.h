#pragma once
// The difference view: the open log against an earlier scan of the same
// disk, one of the main window's presentations. Owns the earlier log's
// records and the one background job that reads them and counts the
// difference (WM_DIFFERENCE_DONE, its progress on TIMER_DIFFERENCE_PROGRESS);
// everything here runs on the main window's thread. The main window shows
// what each call returns: the difference's presentation once it is shown,
// the open log's categories once it is left.
#include <windows.h>

#include <string>

#include "presentation.h"

enum class TDifferenceChange {
    None,   // the presentation stays
    Shown,  // DifferencePresentation() is shown from now on
    Left,   // the open log is shown as after opening it
};

// The command: choose the earlier log and compare, or leave the view when it
// is shown or being counted. The open dialog starts at lastChoice, the path
// chosen last in any open dialog, and a new choice replaces it.
TDifferenceChange CompareWithEarlierCommand(HWND mainWindow, std::wstring& lastChoice);
// Leaves the view (and stops its job) if it is shown or being counted.
TDifferenceChange LeaveDifferenceView();
bool DifferenceShown();
// The view's presentation while it is shown, else null.
const TPresentation* DifferencePresentation();

// For WM_DIFFERENCE_DONE: the counted difference is shown, once its logs are
// found fit (which may ask). A job that failed (the earlier log's medium)
// leaves the view and raises its error, which names the file, for the
// caller to show.
TDifferenceChange FinishDifference(WPARAM generation);
// For TIMER_DIFFERENCE_PROGRESS: the job's percent in the caption.
void OnDifferenceProgress();

// Settings: the job stops while they change, and the view is counted anew under the new bounds.
void SuspendDifference();
void ResumeDifference();
