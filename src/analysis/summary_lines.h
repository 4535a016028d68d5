#pragma once
// The parts of a summary that the text and the report say alike.
#include <string>

#include "log_summary.h"

// "Нечитаемых блоков: N".
std::string UnreadableBlocksText(const TLogSummary& summary);

// What follows "Время, мс: ": the read blocks' least, median, percentiles,
// largest and mean time, or that no block was read.
std::string SummaryTimesText(const TLogSummary& summary);
