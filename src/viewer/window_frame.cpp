#include "window_frame.h"

#include <algorithm>

namespace {

TRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT ChildRect(HWND window, HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The client's size that dialog template templateId gives in window's font: its cx and cy in dialog units.
SIZE TemplateClientSize(HWND window, int templateId) {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    const auto* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))) : nullptr;
    if (!bytes) return {};
    // DLGTEMPLATEEX (its second word 0xFFFF) holds x, y, cx, cy after 18 bytes, DLGTEMPLATE after 10.
    const bool extended = reinterpret_cast<const WORD*>(bytes)[1] == 0xFFFF;
    const short* place = reinterpret_cast<const short*>(bytes + (extended ? 18 : 10));
    RECT size = {0, 0, place[2], place[3]};
    MapDialogRect(window, &size);
    return {size.right, size.bottom};
}

// A window the system made smaller than its template grows to it.
void GrowToTemplate(HWND window, int templateId) {
    const SIZE wanted = TemplateClientSize(window, templateId);
    RECT client = {}, outer = {};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    const LONG wider = std::max<LONG>(wanted.cx - client.right, 0), taller = std::max<LONG>(wanted.cy - client.bottom, 0);
    if (wider == 0 && taller == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + wider, outer.bottom - outer.top + taller,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The template's column as it is without the graph under the strip: the
// strip at the graph's bottom, the map down to the strip.
TWindowTemplate ColumnWithoutGraph(const TRect& client, const TRect& map, const TRect& strip, const TRect& graph) {
    const int32_t gap = strip.Top - map.Bottom;
    const int32_t bottom = std::max(strip.Bottom, graph.Bottom);
    const TRect stripAtBottom = {strip.Left, bottom - strip.Height(), strip.Right, bottom};
    return {client, {map.Left, map.Top, map.Right, stripAtBottom.Top - gap}, stripAtBottom};
}

}  // namespace

void TWindowFrame::Take(HWND window, HWND map, HWND strip, HWND graph, int templateId) {
    GrowToTemplate(window, templateId);
    window_ = window;
    RECT client = {}, outer = {};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    minSize_ = {outer.right - outer.left, outer.bottom - outer.top};
    template_ = ColumnWithoutGraph(RectOf(client), RectOf(ChildRect(window, map)), RectOf(ChildRect(window, strip)),
                                   RectOf(ChildRect(window, graph)));
    graphHeight_ = ChildRect(window, graph).bottom - ChildRect(window, graph).top;
    children_.clear();
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = ChildRect(window, child);
        // The line under the menu starts left of the map and spans the window.
        const TKind kind = child == map     ? TKind::Map
                           : child == strip ? TKind::Strip
                           : child == graph ? TKind::Graph
                           : rect.left < template_.Map.Left ? TKind::Wide
                                                            : TKind::Panel;
        children_.push_back({child, rect, kind});
    }
}

void TWindowFrame::Arrange(bool graphShown) const {
    if (!window_) return;
    RECT client = {};
    GetClientRect(window_, &client);
    const TWindowParts parts = LayOutWindow(template_, client.right, client.bottom, graphShown ? graphHeight_ : 0);
    HDWP moves = BeginDeferWindowPos(int(children_.size()));
    for (const TChild& child : children_) {
        TRect place = RectOf(child.Rect);
        switch (child.Kind) {
            case TKind::Map: place = parts.Map; break;
            case TKind::Strip: place = parts.Strip; break;
            case TKind::Graph: place = graphShown ? parts.Graph : TRect{}; break;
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
