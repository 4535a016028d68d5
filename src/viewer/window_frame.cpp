#include "window_frame.h"

namespace {

TRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT ChildRect(HWND window, HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

void TWindowFrame::Take(HWND window, HWND map, HWND strip) {
    window_ = window;
    RECT client = {}, outer = {};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    minSize_ = {outer.right - outer.left, outer.bottom - outer.top};
    template_ = {RectOf(client), RectOf(ChildRect(window, map)), RectOf(ChildRect(window, strip))};
    children_.clear();
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = ChildRect(window, child);
        // The line under the menu starts left of the map and spans the window.
        const TKind kind = child == map     ? TKind::Map
                           : child == strip ? TKind::Strip
                           : rect.left < template_.Map.Left ? TKind::Wide
                                                            : TKind::Panel;
        children_.push_back({child, rect, kind});
    }
}

void TWindowFrame::Arrange() const {
    if (!window_) return;
    RECT client = {};
    GetClientRect(window_, &client);
    const TWindowParts parts = LayOutWindow(template_, client.right, client.bottom);
    HDWP moves = BeginDeferWindowPos(int(children_.size()));
    for (const TChild& child : children_) {
        TRect place = RectOf(child.Rect);
        switch (child.Kind) {
            case TKind::Map: place = parts.Map; break;
            case TKind::Strip: place = parts.Strip; break;
            case TKind::Wide: place.Right += parts.WideGrowth; break;
            case TKind::Panel:
                place.Left += parts.PanelShift;
                place.Right += parts.PanelShift;
                break;
        }
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
        if (moves)
            moves = DeferWindowPos(moves, child.Window, nullptr, place.Left, place.Top, place.Width(), place.Height(),
                                   flags);
        else
            SetWindowPos(child.Window, nullptr, place.Left, place.Top, place.Width(), place.Height(), flags);
    }
    if (moves) EndDeferWindowPos(moves);
    // The group boxes and lines leave their old places in the window's face.
    InvalidateRect(window_, nullptr, TRUE);
}
