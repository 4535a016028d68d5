#pragma once
// The program's own controls: the block map view, the overview strip and the
// colour box, and the registration of their window classes and of the
// program's dialog class. Messages and class names are in resource_ids.h.
#include <windows.h>

#include <cstdint>

#include "resource_ids.h"
#include "view_layout.h"

// A block map view's layout as it is now, asked by VIEW_GETLAYOUT.
inline TMapLayout ViewLayoutOf(HWND view) {
    TMapLayout layout;
    SendMessageA(view, VIEW_GETLAYOUT, 0, LPARAM(&layout));
    return layout;
}

// What the view sends with WM_NOTIFY; valid only during that call.
struct TViewNotify {
    NMHDR Header;
    int32_t Index;  // a block index, or -1 where no block is
};

// Sends control's parent WM_NOTIFY with code and index, from control's ID.
void NotifyParent(HWND control, UINT code, int32_t index);

LRESULT CALLBACK ViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScaleViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ColorBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the view, colour box, strip, dialog and latency pane classes in that order;
// raises ESysError naming the first class that fails.
void RegisterWindowClasses();
