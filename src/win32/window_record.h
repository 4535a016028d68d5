#pragma once
// What the windows share: the per-window record in extra slot 0 (a pointer-
// sized value), the parent and control ID that notifications go to, and the
// guard around the message handlers of the controls and the dialogs.
#include <windows.h>

#include "deferred_exception.h"

template <class T>
T* WindowRecord(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}

inline void SetWindowRecord(HWND window, void* record) { SetWindowLongPtrA(window, 0, LONG_PTR(record)); }

inline HWND ParentOf(HWND window) { return reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_HWNDPARENT)); }

inline UINT_PTR ControlIdOf(HWND window) { return UINT_PTR(GetWindowLongPtrA(window, GWLP_ID)); }

// Runs body and returns its result. An exception must not unwind through
// the system's frames: it is handed to the message loop, and failed is the
// answer to the system instead.
template <class TResult, class TBody>
TResult RunGuarded(TBody body, TResult failed) {
    try {
        return body();
    } catch (...) {
        DeferException();
        return failed;
    }
}

// Runs a control's message handler guarded; a failed WM_CREATE refuses the window.
template <class THandler>
LRESULT HandleGuarded(THandler handler, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunGuarded([&] { return handler(window, message, wParam, lParam); }, LRESULT(message == WM_CREATE ? -1 : 0));
}

// The dialog procedure of every dialog: Handler, the dialog's own message
// handler, run guarded; a failed message is one the dialog did not handle.
template <INT_PTR (*Handler)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR CALLBACK GuardedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunGuarded([&] { return Handler(dialog, message, wParam, lParam); }, INT_PTR(FALSE));
}

// A modal dialog of the program's resources, its procedure Handler guarded;
// param reaches its WM_INITDIALOG. Returns what EndDialog was given, or -1.
template <INT_PTR (*Handler)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR ShowModalDialog(HWND owner, int id, void* param) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), owner, GuardedDialogProc<Handler>,
                           reinterpret_cast<LPARAM>(param));
}

// WM_COMMAND of a dialog that asks for input: OK hands it to onOk, which ends
// the dialog when the input is good; Cancel ends it.
inline INT_PTR OnOkOrCancel(HWND dialog, WPARAM wParam, void (*onOk)(HWND)) {
    if (LOWORD(wParam) == IDOK) onOk(dialog);
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return TRUE;
}
