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
