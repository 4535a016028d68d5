/*
 * Window procedure of the scale view; every message goes to DefWindowProcA.
 */
#include "vararuvido_ctls.h"

LRESULT CALLBACK ScaleViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
