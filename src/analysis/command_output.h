#pragma once
// The results of the commands as text (Russian, for people), CSV and JSON
// (for scripts). Every text is UTF-8.
#include <nlohmann/json.hpp>
#include <string>

#include "latency_zones.h"
#include "log_summary.h"
#include "scan_compare.h"
#include "slow_blocks.h"
#include "text_out.h"
#include "zelk_log.h"

using TJson = nlohmann::ordered_json;

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

std::string SummaryText(const TLog& log, const TLogSummary& summary);
std::string SummaryCsvHeader();
std::string SummaryCsvRow(const TLog& log, const TLogSummary& summary);
TJson SummaryJson(const TLog& log, const TLogSummary& summary);

// The slow list as text, CSV or a JSON line, its ranges formatted on threads threads.
void WriteSlowText(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap, int threads, TTextOut& out);
void WriteSlowCsv(const TSlowScan& scan, int threads, TTextOut& out);
void WriteSlowJson(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap, int threads, TTextOut& out);

// The comparison as text, CSV or a JSON line, written to out: the list of
// worse ranges formatted on threads threads, the bytes the same for any.
void WriteCompareText(const TLog& before, const TLog& after, const TComparison& comparison, int threads,
                      TTextOut& out);
void WriteCompareCsv(const TComparison& comparison, int threads, TTextOut& out);
void WriteCompareJson(const TLog& before, const TLog& after, const TComparison& comparison, int threads,
                      TTextOut& out);

// The latency zones as text, CSV or a JSON line; a zone of only unreadable
// blocks has "нет" for its times in text, empty fields in CSV, null in JSON.
std::string ZonesText(const TLog& log, const std::vector<TLatencyZone>& zones);
std::string ZonesCsv(const std::vector<TLatencyZone>& zones);
TJson ZonesJson(const TLog& log, const std::vector<TLatencyZone>& zones);
