/*
 * Counts the open log's latency zones on a worker and lends the result to the graph control. Start
 * stops the earlier job and launches a new one that fills jobZones_; its done message brings the
 * window thread to Finish, which moves them into zones_ and hands the graph their address. Until
 * then counting_ is set and the graph holds no zones.
 */
#include "latency_pane.h"

#include <algorithm>
#include <string>

#include "done_message.h"
#include "latency_graph.h"
#include "latency_zones.h"
#include "parallel_chunks.h"
#include "resource_ids.h"
#include "window_store.h"

namespace {

constexpr const char* LatencyGraphValue = "LatencyGraph";

}  // namespace

bool LoadLatencyPaneShown() { return ReadWindowChoice(LatencyGraphValue, true); }

void SaveLatencyPaneShown(bool shown) { SaveWindowChoice(LatencyGraphValue, shown); }

TLatencyPane::TLatencyPane(HWND window, const TWindowFrame& frame, const TOpenLog& log, const TViewerSettings& settings)
    : window_(window), frame_(frame), log_(log), settings_(settings) {}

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
    // The frame makes room before the graph appears; SW_SHOWNA then leaves the focus where it was.
    frame_.Arrange(shown);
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
    // The job gets copies and this one address, so its thread writes nothing of the pane but
    // jobZones_.
    std::vector<TLatencyZone>* result = &jobZones_;
    job_.Start(
        [records, count, result](TWorkerControl& control) {
            *result = LatencyZones(records, count, DefaultZoneCount, PassThreadCount(), &control);
        },
        DoneMessage(window_, WM_ZONES_DONE), DefaultZoneCount);
}

void TLatencyPane::Stop() {
    job_.Stop();
    // When Start follows a Stop, the graph has been told already.
    if (counting_) return;
    counting_ = true;
    // The graph lets go of zones_ before they are cleared.
    SendMessageW(graph_, LATENCYGRAPH_SETZONES, 0, 0);
    zones_.clear();
}

void TLatencyPane::Finish(WPARAM generation) {
    if (!job_.Finish(generation)) return;
    zones_ = std::move(jobZones_);
    counting_ = false;
    SendMessageW(graph_, LATENCYGRAPH_SETZONES, 0, LPARAM(&zones_));
}
