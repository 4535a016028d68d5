/*
 * Turns a scan's counters into one line of text and decides when to write it. ProgressLine works
 * out the share, speed and time left from the TScanProgress alone; TProgressReport adds the timing
 * and the terminal's redrawing. Update may be called after every block, and Finish once at the
 * end.
 */
#include "scan_progress.h"

#include <cstdio>

namespace {

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Hours are not wrapped into days. For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 =
// 5, so "1:02:05".
std::string Duration(int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string CategoryCountsText(const TScanProgress& progress) {
    std::string text;
    for (int i = 0; i < CategoryCount; ++i) {
        text += i == 0 ? "" : " ";
        // The last category has no upper bound, so DefaultBounds is not indexed for it.
        text += i < CategoryCount - 1 ? "≤" + BoundInMilliseconds(DefaultBounds[size_t(i)]) : std::string("больше");
        text += " " + std::to_string(progress.Counts[size_t(i)]);
    }
    return text;
}

}  // namespace

std::string ProgressLine(const TScanProgress& progress) {
    const uint64_t all = progress.EndLba - progress.FirstLba;
    // An empty range counts as done, which also avoids dividing by zero.
    const double share = all == 0 ? 100.0 : 100.0 * double(progress.NextLba - progress.FirstLba) / double(all);
    // The time left at this run's pace: a resumed scan's earlier part took no time of it.
    const uint64_t doneNow = progress.NextLba - progress.RunFirstLba;
    const double seconds = double(progress.Elapsed) / 1e6;
    const double megabytes = seconds > 0 ? double(progress.BytesRead) / 1e6 / seconds : 0.0;
    std::string left = "—";
    // Example: FirstLba 0, RunFirstLba 500, NextLba 600, EndLba 1000 after 10 seconds. This run
    // did 100 sectors and 400 are left, so 10 * 400 / 100 = 40 gives "0:00:40", while the share is
    // 60.0%. The 0.5 rounds to the nearest second.
    if (doneNow > 0 && seconds > 0)
        left = Duration(int64_t(seconds * double(progress.EndLba - progress.NextLba) / double(doneNow) + 0.5));
    return Fixed(share, 1) + "%  LBA " + std::to_string(progress.NextLba) + "  " + Fixed(megabytes, 1) +
           " МБ/с  осталось " + left + "  " + CategoryCountsText(progress) + "  нечитаемых " +
           std::to_string(progress.Unreadable);
}

void TProgressReport::Show(const TScanProgress& progress) {
    const std::string line = ProgressLine(progress);
    // "\r" and erase to the end: the line is redrawn where it stands.
    write_(terminal_ ? "\r" + line + "\x1B[K" : line + "\n");
    shown_ = true;
}

void TProgressReport::Update(const TScanProgress& progress) {
    // next_ starts at 0, so the first call writes a line at once.
    if (progress.Elapsed < next_) return;
    // Counted from the present time and not from the missed due time, so a slow block is not
    // followed by a burst of lines.
    next_ = progress.Elapsed + (terminal_ ? TerminalProgressPeriod : PlainProgressPeriod);
    Show(progress);
}

void TProgressReport::Finish(const TScanProgress& progress) {
    Show(progress);
    // Show leaves a terminal's line open for redrawing; a plain line already has its end.
    if (terminal_) write_("\n");
}
