#pragma once
// The logs the native tool has mapped, for the handler of a fault inside one:
// the analysis reads the records straight from the mappings on many
// threads, so a medium that fails or a file that shrinks faults in the
// middle of a pass. The handler finds the log by the faulting address
// without locks or allocation, and the first fault ends the process with
// the read-failure message naming that log.
#include <cstddef>
#include <cstdint>
#include <string>

struct TLogView {
    const uint8_t* Begin = nullptr;
    size_t Size = 0;
    std::string Path;  // UTF-8, as the messages name it
    int File = -1;  // the descriptor that the reason is asked through
};

// Registers a mapped log (once the handler watches: WatchLogFaults) and
// returns its slot for ForgetLogView.
int RememberLogView(const TLogView& view);
// Before the mapping goes: a fault there is no longer the log's.
void ForgetLogView(int slot);

// The registered log whose mapping holds address, or null. Async-signal-safe.
const TLogView* LogViewAt(const void* address);

// True for the first caller only: the one fault that is reported. Async-signal-safe.
bool IsFirstLogFault();

// Installs the handler and what reports for it, once: a SIGBUS and SIGSEGV
// handler and a reporter thread. A fault outside every log goes on as
// without it. (zelkstat.exe has its own: log_fault_win.h.)
void WatchLogFaults();

// The reason given when a log is now shorter than when it was opened.
extern const char* const LogShrankText;
