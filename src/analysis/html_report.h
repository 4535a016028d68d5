#pragma once
// The customer's report: one self-contained HTML file (no external resource,
// no script) with the header text, the summary table, a histogram of the
// times as inline SVG, the map picture as a data URI and the slowest ranges.
#include <string>
#include <vector>

#include "latency_zones.h"
#include "log_summary.h"
#include "slow_blocks.h"
#include "zelk_log.h"

struct TReportInput {
    const TLog* Log = nullptr;
    const TLogSummary* Summary = nullptr;
    std::string MapPng;  // the map picture's file image
    int MapWidth = 0, MapHeight = 0;
    std::vector<TSlowRange> SlowestRanges;  // slowest first
    int64_t SlowOver = 0;                   // their threshold, microseconds
    TCategoryColors Colors = DefaultColors;  // of the summary's categories
    std::vector<TLatencyZone> Zones;        // the latency along the disk
};

std::string BuildHtmlReport(const TReportInput& input);

// Text with &, <, >, " escaped for HTML.
std::string HtmlEscape(const std::string& text);
std::string Base64(const std::string& bytes);
// A colour 0x00BBGGRR as "#RRGGBB".
std::string CssColor(uint32_t color);
