#pragma once
// Steps for the about and terms dialogs, for RunWithSteps around their Show
// functions: acting on the dialog once it is up, and closing it as a person would.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "modal_steps.h"

// A step on the dialog of this caption, once it is up.
TStep OnCaption(const std::string& caption, std::string name, std::function<void(HWND dialog)> act);

// Runs show while the dialog of this caption is read, once it is up, and then
// closed with OK; returns what read made of it.
template <class TView>
TView ReadDialog(const std::function<void()>& show, const std::string& caption, TView (*read)(HWND dialog)) {
    TView view{};
    RunWithSteps(show, {OnCaption(caption, "read and close", [&](HWND dialog) {
                     view = read(dialog);
                     PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                 })});
    return view;
}

// The four ways to close a dialog of this caption: OK, Enter, Esc and the close box.
std::vector<TStep> ClosingWays(const std::string& caption);
