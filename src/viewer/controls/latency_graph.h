#pragma once
// The latency along the disk under the strip: the zones' median, 99th
// percentile and maximum on a logarithmic axis of milliseconds, the category
// bounds as lines in their colours, the zones with unreadable blocks marked
// under the plot, and a line that names the zone under the pointer. The
// owner hands it the scheme (LATENCYGRAPH_SETSCHEME) and the zones
// (LATENCYGRAPH_SETZONES), both borrowed; the window's text is the line's.
#include <windows.h>

#include <string>
#include <vector>

#include "categories.h"
#include "latency_zone.h"
#include "resource_ids.h"

LRESULT CALLBACK LatencyGraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pane's line without a zone under the pointer: while the zones are
// counted, for a log without records, and for the zones of a log.
extern const wchar_t* const LatencyCountingText;  // "Подсчёт…"
std::wstring LatencyZonesText(const std::vector<TLatencyZone>& zones);

// The zone under the pointer, or -1.
inline int32_t HoveredZoneOf(HWND graph) { return int32_t(SendMessageW(graph, LATENCYGRAPH_GETHOVERED, 0, 0)); }
