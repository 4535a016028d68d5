#pragma once
// The main window's latency pane (controls/latency_graph.h) and its job: the
// open log's zones along the disk, counted in the background by the same code
// as `zelkstat zones` and the report, after each pass over the log. The job
// reads the open log's records; it is stopped before the log goes and its
// end comes to the window as WM_ZONES_DONE with its generation. Everything
// here runs on the main window's thread.
#include <windows.h>

#include <vector>

#include "background_worker.h"
#include "latency_zone.h"
#include "open_log.h"
#include "settings_store.h"
#include "window_frame.h"

// Whether the pane is shown, as kept under the program's key, subkey Window
// (DWORD LatencyGraph; shown when absent).
bool LoadLatencyPaneShown();
void SaveLatencyPaneShown(bool shown);

class TLatencyPane {
public:
    // window: the main window, which the job's end goes to; frame, log and
    // settings: its own, which outlive the pane (the frame places the pane).
    TLatencyPane(HWND window, const TWindowFrame& frame, const TOpenLog& log, const TViewerSettings& settings);
    ~TLatencyPane();  // stops the job
    TLatencyPane(const TLatencyPane&) = delete;
    TLatencyPane& operator=(const TLatencyPane&) = delete;

    // At WM_INITDIALOG: the pane's control, shown or hidden as kept, and the
    // menu item that tells which.
    void Attach(HWND graph, HMENU menu);
    // The menu command: shows or hides the pane.
    void Toggle();
    bool Shown() const { return shown_; }
    // At exit: the choice is kept.
    void SaveChoice() const;

    // The open log's zones counted anew; the pane says so until they are done.
    void Start();
    // Stops the job (before the log it reads goes, and before a new pass):
    // the pane says the zones are being counted.
    void Stop();
    // Whether the job runs: it reads the open log's view.
    bool Counting() const { return job_.Running(); }
    // For WM_ZONES_DONE: the job's zones are shown; a stale message is dropped.
    void Finish(WPARAM generation);

private:
    void Show(bool shown);

    const HWND window_;
    const TWindowFrame& frame_;
    const TOpenLog& log_;
    const TViewerSettings& settings_;
    HWND graph_ = nullptr;  // the dialog's; it borrows zones_ and the scheme
    HMENU menu_ = nullptr;
    bool shown_ = true;
    bool counting_ = false;               // the pane says the zones are being counted
    std::vector<TLatencyZone> zones_;     // shown
    std::vector<TLatencyZone> jobZones_;  // the job's; taken on the window thread after its end
    TBackgroundWorker job_;               // last: stopped and joined before the rest goes
};
