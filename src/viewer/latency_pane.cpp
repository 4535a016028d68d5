#include "latency_pane.h"

#include <algorithm>
#include <string>

#include "done_message.h"
#include "latency_graph.h"
#include "latency_zones.h"
#include "map_column.h"
#include "parallel_chunks.h"
#include "reg.h"
#include "resource_ids.h"

namespace {

TPixelRect ChildRect(HWND window, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void MoveChild(HWND window, int id, const TPixelRect& rect) {
    MoveWindow(GetDlgItem(window, id), rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top, TRUE);
}

// Until the window's settings have a store for this subkey, its one value is read and written here.
std::string WindowKeyPath() { return std::string(ConfigKeyPath) + "\\Window"; }
const char* const LatencyGraphValue = "LatencyGraph";

}  // namespace

void PlaceMapColumn(HWND window, bool paneShown) {
    const TPixelRect map = ChildRect(window, IDC_BLOCK_VIEW), strip = ChildRect(window, IDC_SCALE_VIEW),
                     pane = ChildRect(window, IDC_LATENCY_GRAPH);
    const TPixelRect room = {map.Left, map.Top, map.Right, std::max(strip.Bottom, pane.Bottom)};
    const TMapColumn column = PlaceMapColumn(room, strip.Height(), strip.Top - map.Bottom, paneShown);
    MoveChild(window, IDC_LATENCY_GRAPH, column.Pane);
    MoveChild(window, IDC_SCALE_VIEW, column.Strip);
    MoveChild(window, IDC_BLOCK_VIEW, column.Map);
}

bool LoadLatencyPaneShown() {
    const TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, WindowKeyPath().c_str()));
    uint32_t shown = 1;
    if (key.get()) QueryDWord(key.get(), LatencyGraphValue, shown);
    return shown != 0;
}

void SaveLatencyPaneShown(bool shown) {
    const TScopedKey key(OpenKey(HKEY_CURRENT_USER, WindowKeyPath().c_str()));
    if (key.get()) WriteInteger(key.get(), LatencyGraphValue, shown ? 1 : 0);
}

TLatencyPane::TLatencyPane(HWND window, const TOpenLog& log, const TViewerSettings& settings)
    : window_(window), log_(log), settings_(settings) {}

TLatencyPane::~TLatencyPane() { job_.Stop(); }

void TLatencyPane::Attach(HWND graph, HMENU menu) {
    graph_ = graph;
    menu_ = menu;
    SendMessageW(graph_, LATENCYGRAPH_SETSCHEME, 0, LPARAM(&settings_.Scheme));
    Show(LoadLatencyPaneShown());
}

void TLatencyPane::Show(bool shown) {
    shown_ = shown;
    // Hidden first, so that nothing of it shows over the map while they move.
    if (!shown) ShowWindow(graph_, SW_HIDE);
    PlaceMapColumn(window_, shown);
    if (shown) ShowWindow(graph_, SW_SHOWNA);
    CheckMenuItem(menu_, CMD_LATENCY_GRAPH, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
}

void TLatencyPane::Toggle() { Show(!shown_); }

void TLatencyPane::SaveChoice() const { SaveLatencyPaneShown(shown_); }

void TLatencyPane::Start() {
    Stop();
    CheckOpenLogWhole(log_);  // the job reads the view
    const TScanRecord* records = log_.Log.Records;
    const int32_t count = log_.Log.RecordCount;
    std::vector<TLatencyZone>* result = &jobZones_;
    job_.Start(
        [records, count, result](TWorkerControl& control) {
            *result = LatencyZones(records, count, DefaultZoneCount, PassThreadCount(), &control);
        },
        DoneMessage(window_, WM_ZONES_DONE), DefaultZoneCount);
}

void TLatencyPane::Stop() {
    job_.Stop();
    if (counting_) return;
    counting_ = true;
    SendMessageW(graph_, LATENCYGRAPH_SETZONES, 0, 0);
    zones_.clear();
}

void TLatencyPane::Finish(WPARAM generation) {
    if (!job_.Finish(generation)) return;
    zones_ = std::move(jobZones_);
    counting_ = false;
    SendMessageW(graph_, LATENCYGRAPH_SETZONES, 0, LPARAM(&zones_));
}
