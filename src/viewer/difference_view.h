#pragma once
// The difference view: the open log against an earlier scan of the same
// disk. Owns the earlier log's mapping and the one background job that
// counts the difference; everything here runs on the main window's thread.
#include <windows.h>

#include <cstdint>

// Posted by the job to the main window: wParam its generation, lParam 1 when it finished.
constexpr UINT WM_DIFFERENCE_DONE = WM_APP + 16;
// The main window's timer that shows the job's progress.
constexpr UINT_PTR DifferenceProgressTimer = 16;

// The command: choose the earlier log and compare, or leave the view when it is shown.
void CompareWithEarlierCommand(HWND mainWindow);
// Leaves the view (and stops its job) if it is shown or being counted; the open log shows as before.
void LeaveDifferenceView();
bool DifferenceShown();

// The main window's messages for the view.
void OnDifferenceDone(WPARAM generation, LPARAM finished);
void OnDifferenceProgress();

// Settings: the job stops while they change, and the view is counted anew under the new bounds.
void SuspendDifference();
void ResumeDifference();

// F1 … F5 and the panel's colour boxes in the view: the next block of row (1..5).
void FindNextChange(HWND view, int row);
// "Курсор:" and "Выбран:" in the view: the LBA, both times and the change's colour.
void ShowDifferenceBlock(HWND lbaField, HWND timeField, HWND colorBox, int32_t index);
