// The colour box: a rectangle of one colour that reports clicks to its parent
// as WM_COMMAND with its control ID.
#include "color_box.h"

#include "vararuvido_ctls.h"
#include "window_record.h"

namespace {

void PaintColorBox(const TColorBoxData& box) {
    // Every paint starts with the full fill, so the dotted frames never accumulate.
    FillRect(box.WindowDC, &box.ClientRect, box.Brush);
    if (!box.Focused) return;
    // DrawFocusRect combines its dots with the pixels by XOR, so a second call on the same
    // rectangle would erase the first. The inner frame is one pixel smaller on each side and
    // leaves the outer one standing.
    SetBkColor(box.WindowDC, 0);
    SetTextColor(box.WindowDC, 0xFFFFFF);
    RECT frame = box.ClientRect;
    DrawFocusRect(box.WindowDC, &frame);
    InflateRect(&frame, -1, -1);
    DrawFocusRect(box.WindowDC, &frame);
}

LRESULT OnCreate(HWND window, const CREATESTRUCTA& create) {
    auto* box = new TColorBoxData;
    // The record goes into the slot before it is filled, so OnDestroy can find and free it from
    // here on.
    SetWindowRecord(window, box);
    box->WindowDC = GetDC(window);
    GetClientRect(window, &box->ClientRect);
    box->Color = 0;
    box->Brush = CreateSolidBrush(box->Color);
    box->Focusable = (create.style & WS_TABSTOP) != 0;
    box->Focused = false;
    return 0;
}

void OnDestroy(HWND window) {
    TColorBoxData* box = WindowRecord<TColorBoxData>(window);
    if (!box) return;  // WM_CREATE failed before the record was stored
    ReleaseDC(window, box->WindowDC);
    DeleteObject(box->Brush);
    delete box;
    // An empty slot sends the messages that follow WM_DESTROY, such as WM_NCDESTROY, to
    // DefWindowProcA instead of the deleted record.
    SetWindowRecord(window, nullptr);
}

// A box without WS_TABSTOP never shows a frame, although a click focuses it.
void SetFocusState(TColorBoxData& box, bool focused) {
    if (!box.Focusable || box.Focused == focused) return;
    box.Focused = focused;
    PaintColorBox(box);
}

void NotifyClick(HWND window) {
    // The send returns only after the parent has handled the click, so the parent may already have
    // changed the colour by then.
    SendMessageA(ParentOf(window), WM_COMMAND, MAKEWPARAM(ControlIdOf(window), BN_CLICKED), LPARAM(window));
}

void OnKeyDown(HWND window, const TColorBoxData& box, WPARAM key) {
    if (box.Focusable && (key == VK_RETURN || key == VK_SPACE)) NotifyClick(window);
}

void OnLButtonDown(HWND window) {
    SetFocus(window);
    NotifyClick(window);
}

void SetColor(TColorBoxData& box, COLORREF color) {
    // An unchanged colour keeps its brush and causes no repaint. Otherwise the box is painted at
    // once, without waiting for WM_PAINT.
    if (color == box.Color) return;
    box.Color = color;
    DeleteObject(box.Brush);
    box.Brush = CreateSolidBrush(color);
    PaintColorBox(box);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE comes before the lookup because it makes the record that the other messages need.
    if (message == WM_CREATE) return OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    TColorBoxData* box = WindowRecord<TColorBoxData>(window);
    if (!box) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY: OnDestroy(window); return 0;
        case WM_SETFOCUS: SetFocusState(*box, true); return 0;
        case WM_KILLFOCUS: SetFocusState(*box, false); return 0;
        // WM_PAINT is left to DefWindowProcA, whose BeginPaint sends this message when the
        // background needs erasing; the 1 says that it has been done.
        case WM_ERASEBKGND: PaintColorBox(*box); return 1;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_KEYDOWN: OnKeyDown(window, *box, wParam); return 0;
        case WM_LBUTTONDOWN: OnLButtonDown(window); return 0;
        case COLORBOX_SETCOLOR: SetColor(*box, COLORREF(wParam)); return 0;
        case COLORBOX_GETCOLOR: return LRESULT(box->Color);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ColorBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleGuarded(HandleMessage, window, message, wParam, lParam);
}
