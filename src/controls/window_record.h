#pragma once
// What the controls share: the per-window record in extra slot 0 (a pointer-
// sized value), and the parent and control ID that notifications go to.
#include <windows.h>

template <class T>
T* WindowRecord(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}

inline void SetWindowRecord(HWND window, void* record) { SetWindowLongPtrA(window, 0, LONG_PTR(record)); }

inline HWND ParentOf(HWND window) { return reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_HWNDPARENT)); }

inline UINT_PTR ControlIdOf(HWND window) { return UINT_PTR(GetWindowLongPtrA(window, GWLP_ID)); }
