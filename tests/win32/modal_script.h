#pragma once
// Drives a modal dialog of this thread from a timer, the way a person would:
// each step acts on the dialog once it is up, one step per tick.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using TDialogStep = std::function<void(HWND dialog)>;

// Calls show (which runs the dialog modally and returns when it has closed)
// while the steps act on the visible dialog of className owned by this thread.
// A dialog that never comes, or outlives its steps, fails the test and is ended.
void RunModalScript(const std::string& className, std::vector<TDialogStep> steps, const std::function<void()>& show);

// The steps that close a dialog as a person would: OK, Enter, Esc, the close box.
struct TClosingWay {
    const char* Name;
    TDialogStep Close;
};
const std::vector<TClosingWay>& ClosingWays();
