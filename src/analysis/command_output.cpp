/*
 * Turns finished results (a log's summary, its slow ranges, a comparison of two logs, latency
 * zones) into text, CSV or JSON. Summaries and zones are built whole and returned; slow and worse
 * ranges, whose lists can be long, go to a TTextOut in pieces made on several threads. For those
 * lists the text table and the CSV share one function that fills number cells, while JSON builds
 * an object per range. Column order is therefore a contract between the headings, the cell
 * functions and the span functions, and must be changed in all of them together.
 */
#include "command_output.h"

#include <algorithm>
#include <functional>

#include "number_text.h"
#include "row_pieces.h"
#include "summary_lines.h"
#include "visible_controls.h"

namespace {

std::string YesNo(bool value) { return value ? "да" : "нет"; }

// Left-aligned columns, padded by characters, not bytes.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
    // The first pass finds each column's widest cell, the second pads to it. Rows may have
    // different numbers of cells; a column is added when a row first reaches it.
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], Utf8Length(row[c]));
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line = "  ";
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // The last cell of a row gets no padding, so lines do not end in spaces. If the widest
            // cell has 5 characters, one of 3 is followed by 5 - 3 + 2 = 4 spaces. The difference
            // cannot go below zero, as the width is the column's maximum.
            if (c + 1 < row.size()) line += std::string(widths[c] - Utf8Length(row[c]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

// The header's lines, indented; its CR LF pairs are line breaks, its other
// controls shown escaped.
std::string IndentedHeader(const std::string& text) {
    if (text.empty()) return "Диск: (нет описания)\n";
    const std::string header = WithVisibleControls(text);
    std::string out = "Диск:\n  ";
    for (size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        // Drops the CR of a CR LF pair, so that the LF alone makes the break and no blank line
        // appears. A CR or LF standing alone makes a break as well.
        if (c == '\r' && i + 1 < header.size() && header[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r')
            out += "\n  ";
        else
            out += c;
    }
    return out + "\n";
}

// A path is bytes, which need not be UTF-8 (a Linux file name), and JSON
// holds only UTF-8: what is not becomes U+FFFD, by the library's own rule.
std::string JsonText(const std::string& text) {
    // Dumping with the replace handler swaps the bad bytes and parsing the result gives a clean
    // string back. Without this a later plain dump() would throw on a path that is not UTF-8.
    return TJson::parse(TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace)).get<std::string>();
}

// An unknown step is null, so that it cannot be taken for a step of 0.
TJson StepJson(const TLbaStep& step) { return step.Known ? TJson(step.Step) : TJson(nullptr); }

std::string StepText(const TLbaStep& step) { return step.Known ? std::to_string(step.Step) : "нет"; }

// A JSON object's members without its braces: {"a":1} gives "a":1.
std::string Members(const TJson& object) {
    // An empty object dumps as {} and gives an empty string. The caller must then leave out the
    // comma that would join it to its neighbours.
    const std::string text = object.dump();
    return text.substr(1, text.size() - 2);
}

// each(item) of the items [begin, end) in order.
using TJsonItems =
    std::function<void(int64_t begin, int64_t end, const std::function<void(const TJson& item)>& each)>;

// The line of the object of head's members, then the list of items under
// name, then tail's members, as the library dumps the whole object; the
// list's items are dumped in pieces on threads, each as the library dumps it.
void WriteJsonLineWithList(const TJson& head, const char* name, int64_t count, const TJsonItems& items,
                           const TJson& tail, int threads, TTextOut& out) {
    // head must have at least one member, or the line would start with a comma. name is written as
    // it is, so it must need no JSON escaping.
    out.Write("{" + Members(head) + ",\"" + name + "\":[");
    // Each call builds the text of its own items, which may happen on several threads at once;
    // items must therefore be able to run for different ranges side by side. Clearing text first
    // keeps anything it held before out of the piece.
    WriteRowsInPieces(count, threads, [&](int64_t begin, int64_t end, std::string& text) {
        text.clear();
        // Only the piece with item 0 starts without a comma. Pieces [0, 2) and [2, 4) give a,b and
        // ,c,d, which read as one list when put one after the other. The flag lives in the
        // callback itself, hence mutable, and is fresh for each piece.
        items(begin, end, [&, first = begin == 0](const TJson& item) mutable {
            if (!first) text += ',';
            first = false;
            text += item.dump();
        });
    }, out);
    // The tail brings its own leading comma, and an empty tail brings nothing.
    out.Write("]" + (tail.empty() ? std::string() : "," + Members(tail)) + "}\n");
}

}  // namespace

std::string CsvField(const std::string& text) {
    // A field is quoted just when it holds a comma, a quote or a line break. Inside the quotes a
    // quote is doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Shares are taken of all records, including unreadable ones. Times come from the read blocks, so
// the line on the slowest block is left out when there are none.
std::string SummaryText(const TLog& log, const TLogSummary& s) {
    std::string out = "Файл: " + log.Path + "\n" + IndentedHeader(log.Header);
    out += "Записей: " + std::to_string(s.Records) + "\n";
    out += "LBA: первый " + std::to_string(s.FirstLba) + ", последний " + std::to_string(s.LastLba) + ", шаг " +
           StepText(s.Step) + ", возрастают: " + YesNo(s.Rising) + "\n";
    out += "Время тестирования блоков:\n";
    std::vector<std::vector<std::string>> rows = {{"Категория", "Блоков", "Доля, %"}};
    for (int c = 0; c < CategoryCount; ++c)
        rows.push_back(
            {CategoryLabelUtf8(c, s.Bounds), std::to_string(s.Counts[c]), ShareText(s.Counts[c], s.Records)});
    out += Table(rows);
    // A log with no unreadable blocks gets no line about them.
    if (s.Unreadable > 0) out += UnreadableBlocksText(s) + "\n";
    out += "Время, мс: " + SummaryTimesText(s) + "\n";
    if (s.ReadBlocks() == 0) return out;
    out += "Самый медленный блок: LBA " + std::to_string(s.SlowestLba) + ", " + MsText(s.MaxTime) + " мс\n";
    return out;
}

// The names must match SummaryCsvRow cell for cell: seven fixed columns, a count and a share for
// each category, then eight more. Categories are numbered from 1 here, so count_1 holds Counts[0].
std::string SummaryCsvHeader() {
    std::string out = "path,header,records,first_lba,last_lba,lba_step,lba_rising";
    for (int c = 1; c <= CategoryCount; ++c) out += ",count_" + std::to_string(c) + ",share_" + std::to_string(c);
    return out + ",min_ms,median_ms,p99_ms,p99_9_ms,max_ms,mean_ms,slowest_lba,unreadable_blocks\n";
}

std::string SummaryCsvRow(const TLog& log, const TLogSummary& s) {
    // The path and header are text from outside and go through CsvField; the header's controls are
    // made visible first. An unknown step leaves its cell empty.
    std::string out = CsvField(log.Path) + "," + CsvField(WithVisibleControls(log.Header)) + "," +
                      std::to_string(s.Records) + "," + std::to_string(s.FirstLba) + "," + std::to_string(s.LastLba) +
                      "," + (s.Step.Known ? std::to_string(s.Step.Step) : "") + "," + (s.Rising ? "yes" : "no");
    for (int c = 0; c < CategoryCount; ++c)
        out += "," + std::to_string(s.Counts[c]) + "," + ShareText(s.Counts[c], s.Records);
    // Seven commas stand for the six times and the slowest LBA, all empty, so that
    // unreadable_blocks stays in its column.
    if (s.ReadBlocks() == 0)
        out += ",,,,,,,";  // no read time to give
    else
        out += "," + MsText(s.MinTime) + "," + MsText(s.MedianTime) + "," + MsText(s.P99Time) + "," +
               MsText(s.P999Time) + "," + MsText(s.MaxTime) + "," + MsText(s.MeanTime) + "," +
               std::to_string(s.SlowestLba);
    return out + "," + std::to_string(s.Unreadable) + "\n";
}

TJson SummaryJson(const TLog& log, const TLogSummary& s) {
    // With no read block the times and the slowest block become null, but their keys stay, so a
    // reader of the JSON finds the same members for any log.
    const bool read = s.ReadBlocks() > 0;
    // A time of the read blocks, null when there are none.
    auto ReadTime = [read](auto time) { return read ? TJson(MsNumber(time)) : TJson(nullptr); };
    TJson categories = TJson::array();
    // The last category has no upper bound: its bound_ms is null and Bounds is not read at that
    // index.
    for (int c = 0; c < CategoryCount; ++c)
        categories.push_back({{"label", CategoryLabelUtf8(c, s.Bounds)},
                              {"bound_ms", c < CategoryCount - 1 ? TJson(MsNumber(s.Bounds[c])) : TJson(nullptr)},
                              {"count", s.Counts[c]},
                              {"share", ShareNumber(s.Counts[c], s.Records)}});
    // The path goes through JsonText because a file name can be any bytes.
    return {{"path", JsonText(log.Path)},
            {"header", log.Header},
            {"records", s.Records},
            {"first_lba", s.FirstLba},
            {"last_lba", s.LastLba},
            {"lba_step", StepJson(s.Step)},
            {"lba_rising", s.Rising},
            {"categories", categories},
            {"time_ms",
             {{"min", ReadTime(s.MinTime)},
              {"median", ReadTime(s.MedianTime)},
              {"p99", ReadTime(s.P99Time)},
              {"p99_9", ReadTime(s.P999Time)},
              {"max", ReadTime(s.MaxTime)},
              {"mean", ReadTime(s.MeanTime)}}},
            {"slowest", read ? TJson{{"index", s.SlowestIndex}, {"lba", s.SlowestLba}, {"time_ms", MsNumber(s.MaxTime)}}
                             : TJson(nullptr)},
            {"unreadable_blocks", s.Unreadable}};
}

namespace {

// Gives a function that fills the cells of rows [begin, end), five to a row, one row after
// another. It holds scan by reference, so the scan must outlive it. The flag in a cell is true for
// a time and false for a plain number.
TRowCells SlowCells(const TSlowScan& scan) {
    return [&scan](int64_t begin, int64_t end, TNumberCell* cells) {
        // Visit hands over the ranges one by one and cells moves on by a row after each; the
        // caller must provide room for 5 * (end - begin) cells.
        scan.Ranges.Visit(size_t(begin), size_t(end), [&cells](const TSlowRange& r) {
            cells[0] = {r.FirstLba, false};
            cells[1] = {r.EndLba, false};
            cells[2] = {r.Blocks(), false};
            cells[3] = {r.Slow, false};
            cells[4] = {r.MaxTime, true};
            cells += 5;
        });
    };
}

// The spans of those cells' columns, which the scan kept.
std::vector<TColumnSpan> SlowSpans(const TSlowRangeList& ranges) {
    // The least and largest value of each column, in the order of SlowCells. Having them
    // beforehand saves a pass over the ranges to learn how large the numbers get.
    const TSlowSpan& span = ranges.Span();
    return {{span.FirstLba.Least, span.FirstLba.Largest},
            {span.EndLba.Least, span.EndLba.Largest},
            {span.Blocks.Least, span.Blocks.Largest},
            {span.Slow.Least, span.Slow.Largest},
            {span.MaxTime.Least, span.MaxTime.Largest}};
}

}  // namespace

void WriteSlowText(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap, int threads, TTextOut& out) {
    // The heading repeats the limit and the gap next to the counts, so the output can be read
    // without the command that made it. An unknown LBA step is put in words by StepText.
    out.Write("Файл: " + log.Path + "\nБлоки медленнее " + MsText(over) + " мс: " + std::to_string(scan.SlowBlocks) +
              ", диапазонов: " + std::to_string(scan.Ranges.size()) + " (разрыв до " + std::to_string(gap) +
              ", шаг LBA " + StepText(scan.Step) + ")\n");
    // With no ranges the heading stands alone, without an empty table under it.
    if (!scan.Ranges.empty())
        WriteNumberTable({"Первый LBA", "Конец LBA", "Блоков", "Медленных", "Макс., мс"}, SlowSpans(scan.Ranges),
                         int64_t(scan.Ranges.size()), threads, SlowCells(scan), out);
}

void WriteSlowCsv(const TSlowScan& scan, int threads, TTextOut& out) {
    // The 5 must equal both the number of names in the heading and the number of cells SlowCells
    // fills for a row.
    WriteNumberCsv("first_lba,end_lba,blocks,slow_blocks,max_ms\n", 5, int64_t(scan.Ranges.size()), threads,
                   SlowCells(scan), out);
}

void WriteSlowJson(const TLog& log, const TSlowScan& scan, int64_t over, int32_t gap, int threads, TTextOut& out) {
    // These members come before the list. The scan does not hold the limit and the gap here, so
    // they are passed in and written as the caller gave them.
    const TJson head = {{"path", JsonText(log.Path)},
                        {"over_ms", MsNumber(over)},
                        {"gap", gap},
                        {"lba_step", StepJson(scan.Step)},
                        {"slow_blocks", scan.SlowBlocks}};
    // The list is streamed, not gathered in a TJson, so memory does not have to hold an object for
    // each range at once. The tail is empty and the line ends right after the list. Unlike the
    // table and the CSV, an item also gives first_index.
    WriteJsonLineWithList(head, "ranges", int64_t(scan.Ranges.size()), [&](int64_t begin, int64_t end, const auto& each) {
        scan.Ranges.Visit(size_t(begin), size_t(end), [&](const TSlowRange& r) {
            each({{"first_lba", r.FirstLba},  {"end_lba", r.EndLba},           {"blocks", r.Blocks()},
                  {"slow_blocks", r.Slow},    {"max_ms", MsNumber(r.MaxTime)}, {"first_index", r.FirstIndex}});
        });
    }, TJson::object(), threads, out);
}

namespace {

// The cells of the worse ranges' rows, as the text table and the CSV give them.
TRowCells WorseCells(const TComparison& c) {
    // Works as SlowCells does, with c held by reference for as long as the function is used. The
    // last two cells are times: the range's largest in the old log, then in the new one.
    return [&c](int64_t begin, int64_t end, TNumberCell* cells) {
        c.Worse.Visit(size_t(begin), size_t(end), [&cells](const TWorseRange& r) {
            cells[0] = {r.FirstLba, false};
            cells[1] = {r.EndLba, false};
            cells[2] = {r.Blocks, false};
            cells[3] = {r.OldMaxTime, true};
            cells[4] = {r.NewMaxTime, true};
            cells += 5;
        });
    };
}

// The spans of those cells' columns, which the comparison kept.
std::vector<TColumnSpan> WorseSpans(const TWorseList& worse) {
    // Least and Largest are shaped like ranges, but each field is the extreme of its own column;
    // together they need not describe any one range in the list.
    const TWorseRange &least = worse.Span().Least, &largest = worse.Span().Largest;
    return {{least.FirstLba, largest.FirstLba},
            {least.EndLba, largest.EndLba},
            {least.Blocks, largest.Blocks},
            {least.OldMaxTime, largest.OldMaxTime},
            {least.NewMaxTime, largest.NewMaxTime}};
}

}  // namespace

void WriteCompareText(const TLog& before, const TLog& after, const TComparison& c, int threads, TTextOut& out) {
    std::string head = "Старый лог: " + before.Path + "\nНовый лог: " + after.Path + "\n";
    head += "Блоков в обоих: " + std::to_string(c.Both) + ", только в старом: " + std::to_string(c.OnlyOld) +
            ", только в новом: " + std::to_string(c.OnlyNew) + "\n";
    head += "Переходы между категориями (строки: старый лог, столбцы: новый):\n";
    // The first row holds a corner cell and the new log's categories; each later row starts with
    // an old category. Moves[0][2], blocks that went from the first category to the third, thus
    // lands in row 1, column 3 of matrix.
    std::vector<std::vector<std::string>> matrix = {{"было \\ стало"}};
    for (int n = 0; n < CategoryCount; ++n) matrix[0].push_back(CategoryLabelUtf8(n, c.Bounds));
    for (int o = 0; o < CategoryCount; ++o) {
        matrix.push_back({CategoryLabelUtf8(o, c.Bounds)});
        for (int n = 0; n < CategoryCount; ++n) matrix.back().push_back(std::to_string(c.Moves[o][n]));
    }
    head += Table(matrix);
    head += "Стали медленнее: " + std::to_string(c.WorseBlocks) +
            " блоков, диапазонов: " + std::to_string(c.Worse.size()) + "\n";
    // What has been gathered must go out now, because WriteNumberTable writes straight to out and
    // its rows belong below this text. The totals follow in a write of their own.
    out.Write(head);
    if (!c.Worse.empty())
        WriteNumberTable({"Первый LBA", "Конец LBA", "Блоков", "Было, мс", "Стало, мс"}, WorseSpans(c.Worse),
                         int64_t(c.Worse.size()), threads, WorseCells(c), out);
    // One row for each category, with the old and new counts side by side.
    std::vector<std::vector<std::string>> totals = {{"Категория", "Старый", "Новый"}};
    for (int k = 0; k < CategoryCount; ++k)
        totals.push_back(
            {CategoryLabelUtf8(k, c.Bounds), std::to_string(c.OldCounts[k]), std::to_string(c.NewCounts[k])});
    out.Write("Итоги по категориям:\n" + Table(totals));
}

void WriteCompareCsv(const TComparison& c, int threads, TTextOut& out) {
    // Holds the worse ranges alone; the transition matrix and the totals are in the text and JSON
    // forms. The 5 must fit the heading and WorseCells.
    WriteNumberCsv("first_lba,end_lba,blocks,old_max_ms,new_max_ms\n", 5, int64_t(c.Worse.size()), threads,
                   WorseCells(c), out);
}

void WriteCompareJson(const TLog& before, const TLog& after, const TComparison& c, int threads, TTextOut& out) {
    TJson labels = TJson::array(), moves = TJson::array();
    for (int k = 0; k < CategoryCount; ++k) labels.push_back(CategoryLabelUtf8(k, c.Bounds));
    // The outer array runs over the old log's categories and the inner ones over the new log's,
    // both in the order of labels, so moves[o][n] reads as in the text table.
    for (int o = 0; o < CategoryCount; ++o) {
        moves.push_back(TJson::array());
        for (int n = 0; n < CategoryCount; ++n) moves.back().push_back(c.Moves[o][n]);
    }
    const TJson head = {{"old", JsonText(before.Path)}, {"new", JsonText(after.Path)}, {"both", c.Both},
                        {"only_old", c.OnlyOld}, {"only_new", c.OnlyNew}, {"categories", labels},
                        {"moves", moves}, {"worse_blocks", c.WorseBlocks}};
    // These counts are written after the list, which is why they are kept apart from head.
    const TJson tail = {{"old_counts", c.OldCounts}, {"new_counts", c.NewCounts}};
    WriteJsonLineWithList(head, "worse_ranges", int64_t(c.Worse.size()), [&](int64_t begin, int64_t end, const auto& each) {
        c.Worse.Visit(size_t(begin), size_t(end), [&](const TWorseRange& r) {
            each({{"first_lba", r.FirstLba}, {"end_lba", r.EndLba}, {"blocks", r.Blocks},
                  {"old_max_ms", MsNumber(r.OldMaxTime)}, {"new_max_ms", MsNumber(r.NewMaxTime)}});
        });
    }, tail, threads, out);
}

namespace {

// A zone without times shows none instead of a number: a word in the text table, an empty cell in
// the CSV.
std::string ZoneMs(const TLatencyZone& zone, int64_t time, const char* none) {
    return zone.HasTimes ? MsText(time) : none;
}

// The JSON counterpart of ZoneMs, with null for a missing time.
TJson ZoneMsJson(const TLatencyZone& zone, int64_t time) {
    return zone.HasTimes ? TJson(MsNumber(time)) : TJson(nullptr);
}

}  // namespace

std::string ZonesText(const TLog& log, const std::vector<TLatencyZone>& zones) {
    std::string out = "Файл: " + log.Path + "\nЗон: " + std::to_string(zones.size());
    // front() and back() need at least one zone. The heading gives the first zone's record count
    // for the zones in general and the last one's apart, since that one may differ.
    if (!zones.empty())
        out += ", записей в зоне: " + std::to_string(zones.front().Records) + " (в последней " +
               std::to_string(zones.back().Records) + ")";
    out += "; время без нечитаемых блоков\n";
    std::vector<std::vector<std::string>> rows = {
        {"Первый LBA", "Последний LBA", "Записей", "Нечитаемых", "Медиана, мс", "99%, мс", "Макс., мс"}};
    for (const TLatencyZone& z : zones)
        rows.push_back({std::to_string(z.FirstLba), std::to_string(z.LastLba), std::to_string(z.Records),
                        std::to_string(z.Unreadable), ZoneMs(z, z.MedianTime, "нет"), ZoneMs(z, z.P99Time, "нет"),
                        ZoneMs(z, z.MaxTime, "нет")});
    return out + Table(rows);
}

std::string ZonesCsv(const std::vector<TLatencyZone>& zones) {
    std::string out = "first_lba,last_lba,records,unreadable,median_ms,p99_ms,max_ms\n";
    // The cells follow the order of the names above. A zone without times keeps its commas, so its
    // row has seven cells like the others.
    for (const TLatencyZone& z : zones)
        out += std::to_string(z.FirstLba) + "," + std::to_string(z.LastLba) + "," + std::to_string(z.Records) + "," +
               std::to_string(z.Unreadable) + "," + ZoneMs(z, z.MedianTime, "") + "," + ZoneMs(z, z.P99Time, "") +
               "," + ZoneMs(z, z.MaxTime, "") + "\n";
    return out;
}

// Unlike the range lists, the zones are gathered in one TJson and returned for the caller to
// write.
TJson ZonesJson(const TLog& log, const std::vector<TLatencyZone>& zones) {
    TJson list = TJson::array();
    for (const TLatencyZone& z : zones)
        list.push_back({{"first_lba", z.FirstLba},
                        {"last_lba", z.LastLba},
                        {"records", z.Records},
                        {"unreadable", z.Unreadable},
                        {"median_ms", ZoneMsJson(z, z.MedianTime)},
                        {"p99_ms", ZoneMsJson(z, z.P99Time)},
                        {"max_ms", ZoneMsJson(z, z.MaxTime)}});
    return {{"path", JsonText(log.Path)}, {"zones", list}};
}
