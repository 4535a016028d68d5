#pragma once
// What the controls share: the per-window record in extra slot 0 (a pointer-
// sized value), the parent and control ID that notifications go to, and the
// guard around their message handlers.
#include <windows.h>

#include "deferred_exception.h"

template <class T>
T* WindowRecord(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}

inline void SetWindowRecord(HWND window, void* record) { SetWindowLongPtrA(window, 0, LONG_PTR(record)); }

inline HWND ParentOf(HWND window) { return reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_HWNDPARENT)); }

inline UINT_PTR ControlIdOf(HWND window) { return UINT_PTR(GetWindowLongPtrA(window, GWLP_ID)); }

// Runs a control's message handler. An exception must not unwind through the
// system's frames: it is handed to the message loop, and a failed WM_CREATE
// refuses the window.
template <class THandler>
LRESULT HandleGuarded(THandler handler, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handler(window, message, wParam, lParam);
    } catch (...) {
        DeferException();
        return message == WM_CREATE ? -1 : 0;
    }
}
