#pragma once
// What a console tool keeps for the whole process, outside every owner: the
// flags that a signal or console handler sets (it is given no owner) and that
// the process's end reads. One value; each part is read and changed by its
// own unit only.
#include <atomic>

struct TConsoleProcess {
    // Standard output failed once: nothing more is written to it (console).
    std::atomic<bool> StdoutFailed{false};
    // The user asked to stop: Ctrl+C, a signal, the console closed (stop_request).
    std::atomic<bool> StopRequested{false};
};

extern TConsoleProcess ConsoleProcess;
