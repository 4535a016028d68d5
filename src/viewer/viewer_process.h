#pragma once
// What the viewer keeps for the whole process, outside every window, beside
// the system's part (process_state.h): state that a thread without a window
// at hand asks for, or an exception handler on any thread.
#include <windows.h>

#include <atomic>

struct TViewerProcess {
    // A fatal failure's box has been shown (fatal_failure): there is only ever one.
    LONG FailureShown = 0;
    // A job behind the progress dialog reads the open log (progress_dialog).
    std::atomic<bool> JobRunning{false};
};

extern TViewerProcess ViewerProcess;
