/*
 * A thread timer plays scripted steps against a modal dialog. RunModalScript keeps the script on
 * its stack, points Current at it and calls show, whose modal loop dispatches the ticks. Each tick
 * looks for the dialog by class and either runs the next step or counts idle time. Current is a
 * single pointer, so one script must end before another starts.
 */
#include "modal_script.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT TickMs = 25;
constexpr int MaxIdleTicks = 200;  // 5 s without the dialog to act on

struct TScript {
    std::string ClassName;
    std::vector<TDialogStep> Steps;
    size_t Next = 0;
    int IdleTicks = 0;
};
TScript* Current;

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct TSearch {
    const std::string* ClassName;
    HWND Found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TSearch*>(data);
    // TRUE goes on to the next window. A hidden one is passed over, so no step acts on a dialog
    // before it is shown.
    if (!IsWindowVisible(window) || ClassOf(window) != *search->ClassName) return TRUE;
    search->Found = window;
    return FALSE;
}

HWND FindDialog(const std::string& className) {
    TSearch search = {&className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TScript& script = *Current;
    HWND dialog = FindDialog(script.ClassName);
    if (dialog && script.Next < script.Steps.size()) {
        script.IdleTicks = 0;
        // Next advances before the call, because a step may run a modal loop of its own whose
        // ticks come back here.
        script.Steps[script.Next++](dialog);
        return;
    }
    if (++script.IdleTicks < MaxIdleTicks) return;
    script.IdleTicks = 0;
    if (dialog) {
        ADD_FAILURE() << "the dialog outlived its steps";
        EndDialog(dialog, -1);
    } else if (script.Next < script.Steps.size()) {
        ADD_FAILURE() << "no dialog of class " << script.ClassName;
        // Giving up the remaining steps reports the missing dialog once and lets the final count
        // in RunModalScript agree.
        script.Next = script.Steps.size();
    }
}

// Posts a key as the keyboard would deliver it to the focused window.
void PostKey(HWND dialog, WPARAM key) {
    HWND target = GetFocus() ? GetFocus() : dialog;
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // The two top bits mark a key that was down and is now released.
    PostMessageA(target, WM_KEYUP, key, 1 | 0xC0000000);
}

}  // namespace

void RunModalScript(const std::string& className, std::vector<TDialogStep> steps, const std::function<void()>& show) {
    TScript script{className, std::move(steps)};
    Current = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, TickMs, Tick);
    show();
    KillTimer(nullptr, timer);
    Current = nullptr;
    EXPECT_EQ(script.Next, script.Steps.size()) << "steps left undone";
}

const std::vector<TClosingWay>& ClosingWays() {
    // The keys are posted so that the dialog's modal loop fetches them and turns Enter and Esc
    // into commands; sent straight to a control, they would bypass it.
    static const std::vector<TClosingWay> ways = {
        {"OK", [](HWND dialog) { SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); }},
        {"Enter", [](HWND dialog) { PostKey(dialog, VK_RETURN); }},
        {"Esc", [](HWND dialog) { PostKey(dialog, VK_ESCAPE); }},
        {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    return ways;
}
