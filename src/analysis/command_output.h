#pragma once
// The results of the commands as text (Russian, for people), CSV and JSON
// (for scripts). Every text is UTF-8.
#include <nlohmann/json.hpp>
#include <string>

#include "log_summary.h"
#include "scan_compare.h"
#include "slow_blocks.h"
#include "zelk_log.h"

using TJson = nlohmann::ordered_json;

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

std::string SummaryText(const TLog& log, const TLogSummary& summary);
std::string SummaryCsvHeader();
std::string SummaryCsvRow(const TLog& log, const TLogSummary& summary);
TJson SummaryJson(const TLog& log, const TLogSummary& summary);

std::string SlowText(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap);
std::string SlowCsv(const TSlowScan& scan);
TJson SlowJson(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap);

std::string CompareText(const TLog& before, const TLog& after, const TComparison& comparison);
std::string CompareCsv(const TComparison& comparison);
TJson CompareJson(const TLog& before, const TLog& after, const TComparison& comparison);
