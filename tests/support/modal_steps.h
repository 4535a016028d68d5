#pragma once
// Drives the modal windows of the calling thread from a timer, the way a
// person uses them: each step waits until it can act (its window is there
// and enabled) and then acts once. A step that cannot act in time fails the
// test and the windows are cancelled, so that the modal call returns.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct TStep {
    std::string Name;           // for the failure message
    std::function<bool()> Act;  // false: not possible yet, tried again at the next tick
};
using TSteps = std::vector<TStep>;

TSteps operator+(TSteps first, const TSteps& then);

// Calls modal, which opens the windows, with the steps run from a timer of
// this thread; returns when modal does.
void RunWithSteps(const std::function<void()>& modal, const TSteps& steps, DWORD stepTimeoutMs = 10000);

// A visible, enabled top-level window of this thread (one under a modal box
// is disabled) with this caption, or that has a control with this ID.
HWND ThreadWindowWithCaption(const std::string& caption);
HWND ThreadWindowWithControl(int id);

// Keystrokes into an edit: reached as Tab does (selects its text), then the
// text typed over it; an empty text is one Backspace.
void TypeInto(HWND dialog, HWND edit, const std::string& text);
// A button pressed with the mouse.
void ClickButton(HWND button);
