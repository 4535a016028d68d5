/*
 * Turns the results of a disk check into one HTML page, built up as a string. BuildHtmlReport
 * joins the sections in page order; each comes from a helper that returns finished markup made
 * from the summary, zones or slow ranges handed in. The header, the log's name and the category
 * labels go through HtmlEscape before markup is put around them. The functions share no changing
 * state.
 */
#include "html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "number_text.h"
#include "save_names.h"
#include "summary_lines.h"
#include "time_ranks.h"
#include "visible_controls.h"
#include "zone_graph.h"

// The low byte is red: 0x00FF8000 gives "#0080FF". The buffer holds exactly the seven characters
// and the terminating null.
std::string CssColor(uint32_t color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(color & 0xFF), unsigned(color >> 8 & 0xFF),
                  unsigned(color >> 16 & 0xFF));
    return text;
}

namespace {

// Class l is the left-aligned cell that Row makes, ctl the escape that HeaderSection wraps;
// pixelated keeps the map's cells sharp when the picture is scaled to the page.
const char* const Style =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:1100px}"
    "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
    "pre{background:#f4f4f4;padding:8px;white-space:pre-wrap}"
    "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:3px 10px;text-align:right}"
    "th{background:#eee}td.l,th.l{text-align:left}"
    ".sw{display:inline-block;width:14px;height:14px;border:1px solid #555;vertical-align:middle}"
    "img.map{image-rendering:pixelated;border:1px solid #555;max-width:100%}"
    ".ctl{color:#a00;background:#fde8e8;border-radius:2px}";

// Cells are taken as ready markup, since SummarySection passes a colour swatch in one, so plain
// text has to be escaped by the caller. The first cell of a row is the left-aligned one.
std::string Row(const std::vector<std::string>& cells, const char* tag = "td") {
    std::string out = "<tr>";
    for (size_t i = 0; i < cells.size(); ++i)
        out += std::string("<") + tag + (i == 0 ? " class=\"l\">" : ">") + cells[i] + "</" + tag + ">";
    return out + "</tr>\n";
}

// The header text, its hidden controls as escapes marked apart from text
// that merely looks like one.
std::string HeaderSection(const std::string& header) {
    if (header.empty()) return "<h2>Диск</h2>\n<p>(нет описания)</p>\n";
    // Escaping comes first: done afterwards, it would turn the span tags themselves into visible
    // text.
    const std::string text = WithVisibleControls(
        HtmlEscape(header), [](const std::string& escape) { return "<span class=\"ctl\">" + escape + "</span>"; });
    return "<h2>Диск</h2>\n<pre>" + text + "</pre>\n";
}

std::string SummarySection(const TLogSummary& s, const TCategoryColors& colors) {
    std::string out = "<h2>Сводка</h2>\n<p>Записей: " + std::to_string(s.Records) + "; LBA от " +
                      std::to_string(s.FirstLba) + " до " + std::to_string(s.LastLba) + ", шаг " +
                      (s.Step.Known ? std::to_string(s.Step.Step) : "нет") +
                      ", возрастают: " + (s.Rising ? "да" : "нет") + ".</p>\n";
    out += "<table id=\"categories\">\n" + Row({"Категория", "Блоков", "Доля, %"}, "th");
    // One index serves colours, labels and counts, so the three must keep the same category order.
    for (int c = 0; c < CategoryCount; ++c)
        out += Row({"<span class=\"sw\" style=\"background:" + CssColor(colors[size_t(c)]) + "\"></span> " +
                        HtmlEscape(CategoryLabelUtf8(c, s.Bounds)),
                    std::to_string(s.Counts[c]), ShareText(s.Counts[c], s.Records)});
    out += "</table>\n";
    if (s.Unreadable > 0) out += "<p>" + UnreadableBlocksText(s) + ".</p>\n";
    out += "<p>Время, мс: " + SummaryTimesText(s);
    if (s.ReadBlocks() > 0)
        out += ".<br>Самый медленный блок: LBA " + std::to_string(s.SlowestLba) + ", " + MsText(s.MaxTime) + " мс";
    return out + ".</p>\n";
}

// Bars by powers of two of microseconds (and one for 0 and below), heights
// on a logarithmic scale of the count: the rare slow blocks stay visible.
std::string Histogram(const TLogSummary& s, const TCategoryColors& colors) {
    constexpr int Octaves = 64;
    std::vector<uint64_t> bars(Octaves + 1, 0);  // bar 0: times <= 0; bar k + 1: [2^k, 2^(k+1))
    for (uint32_t bin = 0; bin < TimeBinCount; ++bin) {
        if (s.Histogram[bin] == 0) continue;
        const int64_t low = TimeBinSpan(bin).Low;
        // The bin goes whole into the bar of its low end, whose number is the bit length of that
        // time: 1000 has 10 bits (64 - 54) and lands in bar 10, which covers 512 to 1023. Zero
        // needs the case of its own, as __builtin_clzll is undefined for it.
        bars[low <= 0 ? 0 : size_t(64 - __builtin_clzll(uint64_t(low)))] += s.Histogram[bin];
    }
    // Empty bars are cut off at both ends but kept in between. At least one time must have been
    // counted, since the loops stop only at a non-empty bar.
    size_t first = 0, last = bars.size() - 1;
    while (bars[first] == 0) ++first;
    while (bars[last] == 0) --last;
    const uint64_t highest = *std::max_element(bars.begin(), bars.end());

    const int barWidth = 26, plotHeight = 200, left = 60, top = 10, bottom = 70;
    const int count = int(last - first + 1), width = left + count * barWidth + 10, height = top + plotHeight + bottom;
    // The added 1 gives a count of 1 some height, and keeps this divisor above zero when the
    // highest count is 1.
    const double scale = std::log10(double(highest) + 1.0);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\" font-size=\"11\" font-family=\"sans-serif\">\n";
    for (int power = 0; std::pow(10.0, power) <= double(highest); ++power) {
        // The bars' own formula, so that the line meets the top of a bar of that count: with a
        // highest count of 999 the scale is 3, and 100 lies int(2.004 / 3 * 200) = 133 pixels
        // above the axis, at y = 77.
        const int y = top + plotHeight - int(std::log10(std::pow(10.0, power) + 1.0) / scale * plotHeight);
        svg += "<line x1=\"" + std::to_string(left - 4) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" +
               std::to_string(width - 10) + "\" y2=\"" + std::to_string(y) + "\" stroke=\"#ddd\"/>";
        svg += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 4) + "\" text-anchor=\"end\">" +
               (power == 0 ? std::string("1") : "10^" + std::to_string(power)) + "</text>\n";
    }
    for (size_t bar = first; bar <= last; ++bar) {
        const int x = left + int(bar - first) * barWidth;
        const int h = bars[bar] == 0 ? 0 : std::max(1, int(std::log10(double(bars[bar]) + 1.0) / scale * plotHeight));
        // Bar 10 starts at 1 << 9 = 512 microseconds and is labelled 0.512; %g keeps six
        // significant digits, so bar 21, from 1048576, reads 1048.58.
        const int64_t low = bar == 0 ? 0 : int64_t(1) << (bar - 1);
        char label[32];
        if (bar == 0)
            std::snprintf(label, sizeof label, "≤0");
        else
            std::snprintf(label, sizeof label, "%g", double(low) / 1000.0);
        // The colour is the category of the bar's low end, even where a category bound falls
        // inside the bar. In SVG y grows downwards, hence a top edge at the axis less the height.
        svg += "<rect x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(top + plotHeight - h) + "\" width=\"" +
               std::to_string(barWidth - 4) + "\" height=\"" + std::to_string(h) + "\" fill=\"" +
               CssColor(colors[size_t(ClassifyTime(low, s.Bounds))]) + "\"><title>" + label +
               " мс: " + std::to_string(bars[bar]) + "</title></rect>";
        svg += "<text transform=\"translate(" + std::to_string(x + barWidth / 2 + 4) + "," +
               std::to_string(top + plotHeight + 6) + ") rotate(-60)\" text-anchor=\"end\">" + label + "</text>\n";
    }
    svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(top + plotHeight) + "\" x2=\"" +
           std::to_string(width - 10) + "\" y2=\"" + std::to_string(top + plotHeight) + "\" stroke=\"#333\"/>";
    return svg + "</svg>\n";
}

std::string ZonesSection(const TReportInput& input) {
    int32_t unreadableOnly = 0;
    for (const TLatencyZone& zone : input.Zones) unreadableOnly += zone.HasTimes ? 0 : 1;
    return "<h2>Время доступа вдоль диска</h2>\n<p>" + std::to_string(input.Zones.size()) +
           " зон равного числа записей по порядку LBA: медиана, 99% и максимум времени в зоне, мс, в логарифмической "
           "шкале; пунктир — границы категорий. Нечитаемые блоки во время не входят, зоны с ними отмечены под осью "
           "(зон только из нечитаемых блоков, без точек на графике: " +
           std::to_string(unreadableOnly) + ").</p>\n" +
           ZoneGraphSvg(input.Zones, input.Summary->Bounds, input.Colors);
}

// The ranges must come in already sorted and cut to 20, as the paragraph tells the reader: nothing
// here does either.
std::string SlowestSection(const TReportInput& input) {
    std::string out = "<h2>Самые медленные участки</h2>\n<p>Участки из соседних блоков медленнее " +
                      MsText(input.SlowOver) + " мс, по убыванию наибольшего времени (не более 20).</p>\n";
    if (input.SlowestRanges.empty()) return out + "<p>Таких блоков нет.</p>\n";
    out += "<table id=\"slowest\">\n" + Row({"Первый LBA", "Конец LBA", "Блоков", "Макс., мс"}, "th");
    for (const TSlowRange& r : input.SlowestRanges)
        out +=
            Row({std::to_string(r.FirstLba), std::to_string(r.EndLba), std::to_string(r.Blocks()), MsText(r.MaxTime)});
    return out + "</table>\n";
}

}  // namespace

// Going byte by byte leaves UTF-8 intact, since the bytes of a multibyte character are all above
// 0x7F. The single quote stays as it is, so the result fits element text and attributes in double
// quotes.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Dropped, so that CRLF becomes a plain line feed and no carriage return is left for
            // HeaderSection to mark.
            case '\r': break;
            default: out += c;
        }
    }
    return out;
}

// The picture's bytes of a report run to a megabyte: written in place, not
// appended one character at a time.
std::string Base64(const std::string& bytes) {
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Four characters for each three bytes begun, filled with the padding in advance: 4 bytes give
    // 8 characters, and the second group overwrites two of its four, leaving "==". Empty input
    // gives an empty string.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* at = &out[0];
    for (size_t i = 0; i < bytes.size(); i += 3, at += 4) {
        // Where char is signed, a second or third byte from 0x80 up would without the cast be
        // sign-extended over the bits of the bytes before it.
        uint32_t v = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        at[0] = Digits[v >> 18 & 63];
        at[1] = Digits[v >> 12 & 63];
        if (i + 1 < bytes.size()) at[2] = Digits[v >> 6 & 63];
        if (i + 2 < bytes.size()) at[3] = Digits[v & 63];
    }
    return out;
}

// Log and Summary must be set: they default to null and are dereferenced here. MapWidth and
// MapHeight go into the page as given, so they have to match the picture in MapPng.
std::string BuildHtmlReport(const TReportInput& input) {
    const TLog& log = *input.Log;
    // The customer gets the report: the log by its name, not where it lay here.
    const std::string name = HtmlEscape(LogFileName(log.Path));
    std::string html = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Проверка диска: " +
                       name + "</title>\n<style>" + Style + "</style>\n</head>\n<body>\n";
    html += "<h1>Проверка поверхности диска</h1>\n<p>Лог: " + name + "</p>\n";
    html += HeaderSection(log.Header);
    html += SummarySection(*input.Summary, input.Colors);
    html +=
        "<h2>Распределение времени доступа</h2>\n<p>Столбцы по степеням двойки от указанного времени в мс; "
        "высота в логарифмической шкале числа блоков.</p>\n" +
        Histogram(*input.Summary, input.Colors);
    html +=
        "<h2>Карта поверхности</h2>\n<p>Все блоки по порядку, слева направо и сверху вниз; клетка окрашена по "
        "самому медленному блоку своей группы.</p>\n<img class=\"map\" alt=\"Карта поверхности\" width=\"" +
        std::to_string(input.MapWidth) + "\" height=\"" + std::to_string(input.MapHeight) +
        "\" src=\"data:image/png;base64," + Base64(input.MapPng) + "\">\n";
    html += ZonesSection(input);
    html += SlowestSection(input);
    return html + "</body>\n</html>\n";
}
