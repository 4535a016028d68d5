// The tool's texts: tables and CSV of rows of numbers written in pieces on
// 1 to 4 threads, with widths from the rows or from spans given, are the
// plain tables (spans wider than the cells widen the columns, narrower ones
// still give a line a row); a failing format or output stops the
// writing with its exception; times in milliseconds are printf's; the
// parsers of times and bounds take exactly their forms; CSV fields read
// back; and the summary's text, CSV row and JSON hold its numbers, with
// as many fields as the CSV header and any path.
//
// Input, through FuzzedDataProvider: what to write (rows, columns and their
// values, the threads, where to fail), the times, the texts to parse, then
// a summary's fields.
#include <nlohmann/json.hpp>

#include "command_output.h"
#include "fuzz_logs.h"

namespace {

constexpr int64_t PieceRows = 1 << 14;  // the pieces' rows, in row_pieces.cpp
constexpr int64_t BatchRows = 64;
constexpr size_t MaxColumns = 16;
constexpr int64_t MaxCells = 2 * PieceRows + 2;  // two columns past the first edge of the pieces

struct TStop {};

// A column: value(row) = start + row * step (wrapping), some rows set apart.
struct TColumn {
    bool Ms = false;
    int64_t Start = 0, Step = 0;
    std::vector<std::pair<int64_t, int64_t>> Set;  // row, value
    int64_t Value(int64_t row) const {
        for (const auto& [at, value] : Set)
            if (at == row) return value;
        return int64_t(uint64_t(Start) + uint64_t(row) * uint64_t(Step));
    }
};

int64_t PickNumber(FuzzedDataProvider& input) {
    static const int64_t Values[] = {0,       -1,      1,         99999,          100000,         100001,
                                     9999999, 1 << 20, INT64_MIN, INT64_MAX,      int64_t(1) << 40,
                                     -(int64_t(1) << 40), 4995,   -5005,          999994999};
    const size_t choice = input.ConsumeIntegralInRange<size_t>(0, std::size(Values));
    return choice < std::size(Values) ? Values[choice] : input.ConsumeIntegral<int64_t>();
}

std::string PickHeaderCell(FuzzedDataProvider& input) {
    static const char* const Cells[] = {"", "Первый LBA", "a", "Макс., мс", "ёёёёёёёёёёёёёёёёёёёё", "x y", "12345"};
    return Cells[input.ConsumeIntegralInRange<size_t>(0, std::size(Cells) - 1)];
}

struct TTable {
    std::vector<std::string> Header;
    std::vector<TColumn> Columns;
    int64_t Rows = 0;

    TRowCells Cells(int64_t failAt = -1) const {
        return [this, failAt](int64_t begin, int64_t end, TNumberCell* cells) {
            for (int64_t row = begin; row < end; ++row) {
                if (row == failAt) throw TStop();
                for (const TColumn& column : Columns) *cells++ = {column.Value(row), column.Ms};
            }
        };
    }
    std::vector<std::vector<std::string>> Texts() const {
        std::vector<std::vector<std::string>> rows(static_cast<size_t>(Rows));
        for (int64_t row = 0; row < Rows; ++row)
            for (const TColumn& column : Columns) rows[size_t(row)].push_back(fuzz::CellText(column.Value(row), column.Ms));
        return rows;
    }
    std::vector<TColumnSpan> Spans() const {
        std::vector<TColumnSpan> spans(Columns.size(), TColumnSpan{INT64_MAX, INT64_MIN});
        for (int64_t row = 0; row < Rows; ++row)
            for (size_t c = 0; c < Columns.size(); ++c) {
                spans[c].Least = std::min(spans[c].Least, Columns[c].Value(row));
                spans[c].Largest = std::max(spans[c].Largest, Columns[c].Value(row));
            }
        return spans;
    }
};

// Mostly a few batches of rows; now and then past the edges of the pieces, in a column or two.
int64_t PickRows(FuzzedDataProvider& input, size_t columns) {
    if (input.ConsumeIntegralInRange<int>(0, 3) < 3) return input.ConsumeIntegralInRange<int64_t>(0, 2 * BatchRows + 1);
    const int64_t rows = input.ConsumeIntegralInRange<int64_t>(1, 2) * PieceRows + input.ConsumeIntegralInRange<int64_t>(-2, 2);
    return std::min(rows, MaxCells / int64_t(columns));
}

TTable ReadTable(FuzzedDataProvider& input) {
    TTable table;
    const size_t columns = input.ConsumeIntegralInRange<size_t>(1, MaxColumns);
    for (size_t c = 0; c < columns; ++c) {
        table.Header.push_back(PickHeaderCell(input));
        TColumn column;
        column.Ms = input.ConsumeBool();
        column.Start = PickNumber(input);
        column.Step = input.ConsumeBool() ? input.ConsumeIntegralInRange<int64_t>(-300, 300) : PickNumber(input);
        for (int n = input.ConsumeIntegralInRange<int>(0, 2); n > 0; --n)
            column.Set.push_back({input.ConsumeIntegralInRange<int64_t>(0, 3 * PieceRows), PickNumber(input)});
        table.Columns.push_back(column);
    }
    table.Rows = PickRows(input, columns);
    return table;
}

template <class TWrite>
std::string Written(TWrite&& write) {
    fuzz::TCollected out;
    write(out.Out());
    return out.Text();
}

// The table with widths from spans: those of the rows, or the same widened by values beyond them.
std::string PlainTableWithin(const TTable& table, std::vector<std::vector<std::string>> rows,
                             const std::vector<TColumnSpan>& spans) {
    if (table.Rows == 0) return fuzz::PlainTable(table.Header, rows);
    std::vector<std::string> least, largest;
    for (size_t c = 0; c < spans.size(); ++c) {
        least.push_back(fuzz::CellText(spans[c].Least, table.Columns[c].Ms));
        largest.push_back(fuzz::CellText(spans[c].Largest, table.Columns[c].Ms));
    }
    // Two rows more for the widths only, then cut away.
    rows.push_back(least);
    rows.push_back(largest);
    std::string text = fuzz::PlainTable(table.Header, rows);
    for (int k = 0; k < 2; ++k) text.erase(text.rfind('\n', text.size() - 2) + 1);
    return text;
}

// A table whose spans are narrower than its cells: a row's cell may run into
// the next, but the piece grows instead of being overrun, one line a row.
void CheckLines(const std::string& text, const TTable& table) {
    CHECK(std::count(text.begin(), text.end(), '\n') == 1 + table.Rows && text.back() == '\n');
}

void CheckTables(FuzzedDataProvider& input) {
    const TTable table = ReadTable(input);
    const int threads = input.ConsumeIntegralInRange<int>(1, 4);
    const std::vector<std::vector<std::string>> texts = table.Texts();
    const std::string expected = fuzz::PlainTable(table.Header, texts);
    CHECK(Written([&](TTextOut& out) { WriteNumberTable(table.Header, table.Rows, threads, table.Cells(), out); }) ==
          expected);
    std::vector<TColumnSpan> spans = table.Spans();
    CHECK(Written([&](TTextOut& out) { WriteNumberTable(table.Header, spans, table.Rows, threads, table.Cells(), out); }) ==
          expected);

    // Spans beyond the cells widen the columns; narrower ones must still not overrun the piece.
    const bool wider = input.ConsumeBool();
    for (TColumnSpan& span : spans) {
        const int64_t beyond = PickNumber(input);
        if (wider) {
            span.Least = std::min(span.Least, beyond);
            span.Largest = std::max(span.Largest, beyond);
        } else {
            span.Least = span.Largest = beyond;
        }
    }
    const std::string within = Written(
        [&](TTextOut& out) { WriteNumberTable(table.Header, spans, table.Rows, threads, table.Cells(), out); });
    if (wider)
        CHECK(within == PlainTableWithin(table, texts, spans));
    else
        CheckLines(within, table);

    std::string csvHeader;
    for (size_t c = 0; c < table.Header.size(); ++c) csvHeader += (c ? "," : "") + table.Header[c];
    csvHeader += "\n";
    CHECK(Written([&](TTextOut& out) {
              WriteNumberCsv(csvHeader, table.Columns.size(), table.Rows, threads, table.Cells(), out);
          }) == fuzz::PlainCsv(csvHeader, texts));

    // A format that fails at a row, or an output that fails at a write, stops the writing with its exception.
    const int64_t failAt = input.ConsumeIntegralInRange<int64_t>(0, std::max<int64_t>(table.Rows - 1, 0));
    bool stopped = false;
    try {
        Written([&](TTextOut& out) { WriteNumberTable(table.Header, table.Rows, threads, table.Cells(failAt), out); });
    } catch (const TStop&) {
        stopped = true;
    }
    CHECK(stopped == (table.Rows > 0));
    const int failingWrite = input.ConsumeIntegralInRange<int>(0, 4);
    int writes = 0;
    std::string written;
    stopped = false;
    {
        TTextOut out([&](const std::string& piece) {
            if (writes++ == failingWrite) throw TStop();
            written += piece;
        });
        try {
            WriteRowsInPieces(table.Rows, threads, [&](int64_t begin, int64_t end, std::string& text) {
                text = std::string(size_t(end - begin) * 16, 'x') + "\n";
            }, out);
            out.Flush();
        } catch (const TStop&) {
            stopped = true;
        }
    }
    CHECK(stopped == (writes > failingWrite));
}

// Times as printf gives them, every one: MsText is printf's "%.2f".
void CheckTimes(FuzzedDataProvider& input) {
    for (int n = 0; n < 8; ++n) {
        const int64_t time = PickNumber(input);
        char text[MsTextRoom];
        const std::string expected = MsText(time);
        CHECK(std::string(text, WriteMsText(text, time)) == expected);
        std::string appended = "a";
        AppendMsText(appended, time);
        CHECK(appended == "a" + expected);
    }
}

// "[-]digits[.1 to 3 digits]" within range, as microseconds, by its definition.
bool PlainMilliseconds(const std::string& text, int64_t& microseconds) {
    size_t i = text.size() > 0 && text[0] == '-';
    const bool negative = i == 1;
    const size_t digits = i;
    __int128 whole = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > INT64_MAX) return false;
    }
    if (i == digits || whole > INT64_MAX / 1000 - 1) return false;
    int64_t fraction = 0;
    if (i < text.size()) {
        if (text[i] != '.' || text.size() - i - 1 < 1 || text.size() - i - 1 > 3) return false;
        int scale = 100;
        for (++i; i < text.size(); ++i, scale /= 10) {
            if (text[i] < '0' || text[i] > '9') return false;
            fraction += (text[i] - '0') * scale;
        }
    }
    const __int128 value = whole * 1000 + fraction;
    microseconds = int64_t(negative ? -value : value);
    return true;
}

void CheckParsers(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(40);
    int64_t parsed = 0, plain = 0;
    const bool taken = ParseMilliseconds(text, parsed);
    CHECK(taken == PlainMilliseconds(text, plain));
    if (taken) CHECK(parsed == plain);

    TCategoryBounds bounds = DefaultBounds;
    std::string reason;
    if (ParseBoundsOption(text, bounds, reason)) {
        CHECK(std::count(text.begin(), text.end(), ',') == 4);
        for (int i = 0; i < CategoryCount - 1; ++i) CHECK(bounds[size_t(i)] % 1000 == 0 && bounds[size_t(i)] < bounds[size_t(i) + 1]);
        CHECK(bounds[CategoryCount - 1] == INT64_MAX);
    } else {
        CHECK(!reason.empty() && bounds == DefaultBounds);
    }

    const std::string field = CsvField(text);
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        CHECK(field == text);
    } else {
        CHECK(field.size() >= 2 && field.front() == '"' && field.back() == '"');
        std::string back;
        for (size_t i = 1; i + 1 < field.size(); ++i) {
            if (field[i] == '"') CHECK(field[++i] == '"');
            back += field[i];
        }
        CHECK(back == text);
    }
}

// The fields of one CSV line (RFC 4180): quoted ones may hold commas, quotes and line breaks.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    CHECK(!quoted);
    return fields;
}

void CheckSummary(FuzzedDataProvider& input) {
    static const char* const Pieces[] = {"журнал", ".bin", ",", "\"", "\r\n", "\n", " ", "\xFF", "\xD0", "a"};
    TLog log;
    for (int n = input.ConsumeIntegralInRange<int>(0, 5); n > 0; --n)
        log.Path += Pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(Pieces) - 1)];
    for (int n = input.ConsumeIntegralInRange<int>(0, 5); n > 0; --n) {
        const char* piece = Pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(Pieces) - 3)];
        log.Header += piece[0] == '\xFF' || piece[0] == '\xD0' ? "ё" : piece;  // the header is UTF-8 already
    }
    TLogSummary s;
    s.Records = input.ConsumeIntegralInRange<int32_t>(1, INT32_MAX);
    int32_t left = s.Records;
    for (int c = 0; c < CategoryCount; ++c) {
        s.Counts[size_t(c)] = c + 1 < CategoryCount ? input.ConsumeIntegralInRange<int32_t>(0, left) : left;
        left -= s.Counts[size_t(c)];
    }
    s.FirstLba = PickNumber(input);
    s.LastLba = PickNumber(input);
    s.Step = {input.ConsumeBool(), PickNumber(input)};
    s.Rising = input.ConsumeBool();
    s.MinTime = PickNumber(input);
    s.MedianTime = PickNumber(input);
    s.P99Time = PickNumber(input);
    s.P999Time = PickNumber(input);
    s.MaxTime = PickNumber(input);
    s.MeanTime = static_cast<long double>(PickNumber(input)) / 3;
    s.SlowestLba = PickNumber(input);
    s.Unreadable = input.ConsumeIntegralInRange<int32_t>(0, s.Counts[CategoryCount - 1]);  // they are the slowest

    const std::string text = SummaryText(log, s);
    std::vector<std::vector<std::string>> rows;
    for (int c = 0; c < CategoryCount; ++c)
        rows.push_back({CategoryLabelUtf8(c, s.Bounds), std::to_string(s.Counts[size_t(c)]),
                        ShareText(s.Counts[size_t(c)], s.Records)});
    CHECK(text.find("Время тестирования блоков:\n" + fuzz::PlainTable({"Категория", "Блоков", "Доля, %"}, rows)) !=
          std::string::npos);
    CHECK((text.find("\nНечитаемых блоков: " + std::to_string(s.Unreadable) + "\n") != std::string::npos) ==
          (s.Unreadable > 0));
    CHECK((text.find("Самый медленный блок:") != std::string::npos) == (s.ReadBlocks() > 0));

    const std::string header = SummaryCsvHeader(), row = SummaryCsvRow(log, s);
    CHECK(header.back() == '\n' && row.back() == '\n');
    const std::vector<std::string> names = CsvFields(header.substr(0, header.size() - 1));
    const std::vector<std::string> fields = CsvFields(row.substr(0, row.size() - 1));
    CHECK(fields.size() == names.size() && fields[0] == log.Path && fields[1] == log.Header);
    CHECK(fields[2] == std::to_string(s.Records) && fields.back() == std::to_string(s.Unreadable));
    CHECK(fields[fields.size() - 2] == (s.ReadBlocks() > 0 ? std::to_string(s.SlowestLba) : ""));

    const nlohmann::json json = nlohmann::json::parse(SummaryJson(log, s).dump());
    CHECK(json.at("header") == log.Header && json.at("records") == s.Records);
    CHECK(json.at("unreadable_blocks") == s.Unreadable && json.at("slowest").is_null() == (s.ReadBlocks() == 0));
    CHECK(json.at("categories").size() == size_t(CategoryCount));
    for (int c = 0; c < CategoryCount; ++c) CHECK(json.at("categories").at(size_t(c)).at("count") == s.Counts[size_t(c)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CheckTables(input);
    CheckTimes(input);
    CheckParsers(input);
    CheckSummary(input);
    return 0;
}
