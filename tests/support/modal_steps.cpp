/*
 * Runs a list of steps while a modal call holds the thread. RunWithSteps sets the shared state and
 * a 20 ms thread timer, and the modal call's own message loop then delivers Tick, which tries the
 * current step and moves on once it has acted. After a timeout Tick cancels windows instead, until
 * the modal call returns. The state is file-wide, so calls to RunWithSteps must not nest.
 */
#include "modal_steps.h"

#include <gtest/gtest.h>

namespace {

// One script runs at a time, on the thread that runs the modal call.
const TSteps* Steps;
size_t NextStep;
// StepStart is reset after each step that acts, so the timeout applies to one step and not to the
// whole script.
DWORD StepStart, StepTimeout;
bool GivingUp, InTick;

struct TSearch {
    std::function<bool(HWND)> matches;
    HWND found = nullptr;
};

BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<TSearch*>(context);
    if (IsWindowVisible(window) && IsWindowEnabled(window) && search->matches(window)) {
        search->found = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadWindow(std::function<bool(HWND)> matches) {
    TSearch search{std::move(matches)};
    // The enumeration finishes before this call returns, so a pointer to the local search is
    // enough.
    EnumThreadWindows(GetCurrentThreadId(), MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Cancels the topmost window at every tick until the modal call returns.
void CancelTopWindow() {
    if (HWND window = FindThreadWindow([](HWND) { return true; }))
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (InTick) return;  // a step's own message pumping
    // NextStep moves on only after Act returns. If Act pumps messages, a nested tick would run the
    // same step again without this flag.
    InTick = true;
    if (GivingUp) {
        CancelTopWindow();
    } else if (NextStep < Steps->size()) {
        if ((*Steps)[NextStep].Act()) {
            ++NextStep;
            StepStart = GetTickCount();
        } else if (GetTickCount() - StepStart > StepTimeout) {
            ADD_FAILURE() << "step \"" << (*Steps)[NextStep].Name << "\" could not act in " << StepTimeout << " ms";
            GivingUp = true;
        }
    } else if (GetTickCount() - StepStart > StepTimeout) {
        // With all steps done, the same clock limits how long the modal call may take to return.
        ADD_FAILURE() << "windows still open " << StepTimeout << " ms after the last step";
        GivingUp = true;
    }
    InTick = false;
}

}  // namespace

TSteps operator+(TSteps first, const TSteps& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

void RunWithSteps(const std::function<void()>& modal, const TSteps& steps, DWORD stepTimeoutMs) {
    Steps = &steps;
    NextStep = 0;
    StepStart = GetTickCount();
    StepTimeout = stepTimeoutMs;
    GivingUp = InTick = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
    modal();
    KillTimer(nullptr, timer);
    EXPECT_EQ(NextStep, steps.size()) << "the modal call returned before every step had acted";
    Steps = nullptr;
}

HWND ThreadWindowWithCaption(const std::string& caption) {
    return FindThreadWindow([&](HWND window) {
        char text[256];
        // A caption longer than 255 characters is cut here and so cannot match. A window without
        // text gives an empty string.
        const int length = GetWindowTextA(window, text, sizeof text);
        return caption == std::string(text, length > 0 ? length : 0);
    });
}

HWND ThreadWindowWithControl(int id) {
    return FindThreadWindow([&](HWND window) { return GetDlgItem(window, id) != nullptr; });
}

void TypeInto(HWND dialog, HWND edit, const std::string& text) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    if (text.empty()) SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    // The cast keeps a character above 127 from being sign-extended into a WPARAM that is no
    // character code.
    for (char c : text) SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
}

// Posted, not sent, so the step returns before the click is handled. If the click opens another
// modal box, a sent message would keep InTick set until that box closed, and no later step could
// run.
void ClickButton(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }
