/*
 * Builds the Russian phrases for a log's unreadable blocks and read times; without read blocks a
 * fixed phrase stands in for the times.
 */
#include "summary_lines.h"

#include "number_text.h"

std::string UnreadableBlocksText(const TLogSummary& s) { return "Нечитаемых блоков: " + std::to_string(s.Unreadable); }

std::string SummaryTimesText(const TLogSummary& s) {
    if (s.ReadBlocks() == 0) return "нет прочитанных блоков";
    return "минимум " + MsText(s.MinTime) + ", медиана " + MsText(s.MedianTime) + ", 99% " + MsText(s.P99Time) +
           ", 99.9% " + MsText(s.P999Time) + ", максимум " + MsText(s.MaxTime) + ", среднее " + MsText(s.MeanTime);
}
