#pragma once
// The progress of a scan as the standard error shows it: one line a
// terminal keeps up to date, or a plain line now and then for a file or pipe.
#include <cstdint>
#include <string>

#include "surface_scan.h"

// "37.5%  LBA 123456  512.3 МБ/с  осталось 0:01:23  ≤3 1000 … больше 1  нечитаемых 0"
std::string ProgressLine(const TScanProgress& progress);

// When the next line is due: a terminal's line is redrawn often, a plain one
// written every PlainProgressPeriod.
constexpr int64_t TerminalProgressPeriod = 200000;  // microseconds
constexpr int64_t PlainProgressPeriod = 10000000;

class TProgressReport {
public:
    using TWrite = void (*)(const std::string&);
    TProgressReport(bool terminal, TWrite write) : terminal_(terminal), write_(write) {}
    // A line when one is due by the progress's time.
    void Update(const TScanProgress& progress);
    // The last state, and the terminal's line closed.
    void Finish(const TScanProgress& progress);

private:
    void Show(const TScanProgress& progress);
    bool terminal_;
    TWrite write_;
    int64_t next_ = 0;
    bool shown_ = false;
};
