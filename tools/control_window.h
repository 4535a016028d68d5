#pragma once
// A child window whose client area has a given size, for the tools and tests
// that show the program's controls outside the main dialog.
#include <windows.h>

inline HWND CreateSizedChild(const char* className, HWND parent, int id, DWORD style, DWORD exStyle, int x, int y,
                             int clientWidth, int clientHeight) {
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    if (style & WS_VSCROLL) frame.right += GetSystemMetrics(SM_CXVSCROLL);  // not counted by AdjustWindowRectEx
    return CreateWindowExA(exStyle, className, "", WS_CHILD | style, x, y, frame.right - frame.left,
                           frame.bottom - frame.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GetModuleHandleA(nullptr), nullptr);
}
