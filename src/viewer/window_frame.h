#pragma once
// The main window's frame: its controls as the template laid them out, and
// their places at any later size (core/window_layout.h's rule: the map and
// the strip grow, the panel moves with the right edge).
#include <windows.h>

#include <vector>

#include "window_layout.h"

class TWindowFrame {
public:
    // At WM_INITDIALOG: the window at the size of its dialog template
    // templateId (the system cuts a sizable window to the screen when it makes
    // it), and the template's place of every child, the map, the strip and
    // the graph under the strip among them.
    void Take(HWND window, HWND map, HWND strip, HWND graph, int templateId);
    bool Taken() const { return window_ != nullptr; }
    // For WM_SIZE: every child at its place for the client's size now; a
    // hidden graph leaves its room to the map.
    void Arrange(bool graphShown) const;
    // For WM_GETMINMAXINFO: the window's size at its template.
    SIZE MinSize() const { return minSize_; }

private:
    enum class TKind { Map, Strip, Graph, Wide, Panel };
    struct TChild {
        HWND Window;
        RECT Rect;  // the template's, in client coordinates
        TKind Kind;
    };

    HWND window_ = nullptr;
    TWindowTemplate template_;  // the column as it is without the graph
    int32_t graphHeight_ = 0;
    std::vector<TChild> children_;
    SIZE minSize_ = {};
};
