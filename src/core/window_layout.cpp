/*
 * Computes rectangles for the main window: its parts at a given client size, and the place where a
 * saved window reopens. LayOutWindow stacks from the top down, so the strip hangs from the new map
 * bottom and the graph from the strip. RestoredWindowRect keeps the saved corner on a monitor and
 * otherwise centres through FitSpan.
 */
#include "window_layout.h"

#include <algorithm>

TWindowParts LayOutWindow(const TWindowTemplate& layout, int32_t clientWidth, int32_t clientHeight,
                          int32_t graphHeight) {
    const int32_t wider = std::max(clientWidth - layout.Client.Width(), 0);
    const int32_t taller = std::max(clientHeight - layout.Client.Height(), 0);
    const int32_t gap = layout.Strip.Top - layout.Map.Bottom;
    // The graph costs its height plus one more gap. With a gap of 10, 100 extra pixels and a graph
    // of 50, the map grows by only 40, and the graph ends where the strip would have ended without
    // it.
    const int32_t graphRoom = graphHeight > 0 ? graphHeight + gap : 0;
    TWindowParts parts;
    parts.PanelShift = wider;
    parts.WideGrowth = wider;
    parts.Map = layout.Map;
    parts.Map.Right += wider;
    parts.Map.Bottom = std::max(layout.Map.Bottom + taller - graphRoom, layout.Map.Top);
    parts.Strip = {layout.Strip.Left, parts.Map.Bottom + gap, layout.Strip.Right + wider,
                   parts.Map.Bottom + gap + layout.Strip.Height()};
    if (graphHeight > 0)
        parts.Graph = {parts.Strip.Left, parts.Strip.Bottom + gap, parts.Strip.Right,
                       parts.Strip.Bottom + gap + graphHeight};
    return parts;
}

namespace {

// [start, start + length) moved into [low, high) as far as it fits, its start kept first.
int32_t FitSpan(int32_t start, int32_t length, int32_t low, int32_t high) {
    // In [0, 1000), start 900 with length 300 becomes 700; length 1200 cannot fit and starts at 0.
    return std::max(std::min(start, high - length), low);
}

}  // namespace

TRect RestoredWindowRect(const TRect& saved, int32_t minWidth, int32_t minHeight, bool onAMonitor,
                         const TRect& primaryWorkArea) {
    int32_t width = std::max(saved.Width(), minWidth), height = std::max(saved.Height(), minHeight);
    if (onAMonitor) return {saved.Left, saved.Top, saved.Left + width, saved.Top + height};
    const TRect& work = primaryWorkArea;
    // The minimum is applied last, so it wins over a smaller work area.
    width = std::max(std::min(width, work.Width()), minWidth);
    height = std::max(std::min(height, work.Height()), minHeight);
    const int32_t left = FitSpan(work.Left + (work.Width() - width) / 2, width, work.Left, work.Right);
    const int32_t top = FitSpan(work.Top + (work.Height() - height) / 2, height, work.Top, work.Bottom);
    return {left, top, left + width, top + height};
}
