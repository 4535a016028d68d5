// Long lists of rows formatted on several threads: the same bytes as one
// thread and as the plain formatting, times as printf writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "command_output.h"
#include "number_text.h"
#include "row_pieces.h"

namespace {

// Compares the fast, threaded writers of numbers and rows with slow and plain counterparts. Times
// are checked against MsText, tables and CSV against text built here row by row, and the
// comparison's JSON against one dump of the whole object. TCollected gathers the pieces a writer
// hands out, so its Out has to be flushed before the full text is compared. Another test makes the
// formatting or the output throw and expects the same exception back in the caller.
std::string Appended(int64_t microseconds) {
    // The leading character proves that text is appended. If it were replaced, substr(1) would cut
    // the first character of the number and the comparison would fail.
    std::string text = "x";
    AppendMsText(text, microseconds);
    return text.substr(1);
}

TEST(AppendMsText, WritesWhatPrintfWritesForEveryTime) {
    // Every time near zero (ties on every tenth, "-0.00" for small negatives),
    // times around the powers of ten and the fast form's limit, and a spread of large ones.
    std::vector<int64_t> times;
    for (int64_t us = -300000; us <= 300000; ++us) times.push_back(us);
    // The bound lets the powers run from 10^3 to 10^16 and ends the loop at 10^17, before the
    // multiplication could overflow.
    for (int64_t ten = 1000; ten < INT64_MAX / 100; ten *= 10)
        for (int64_t near = -6; near <= 6; ++near) times.insert(times.end(), {ten + near, -ten - near});
    for (int64_t near = -6; near <= 6; ++near) times.insert(times.end(), {(int64_t(1) << 40) + near, -(int64_t(1) << 40) + near});
    times.insert(times.end(), {INT64_MIN, INT64_MIN + 1, INT64_MAX});
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Shifts of 23 to 46 leave between 41 and 18 bits, so the values lie on both sides of 2^40
        // and their negation cannot overflow.
        const int64_t us = int64_t(random() >> (23 + i % 24));
        // The third value ends in 5, a tie in the second decimal: 1234 becomes 1235, or 1.235 ms,
        // halfway between 1.23 and 1.24.
        times.insert(times.end(), {us, -us, us / 10 * 10 + 5});
    }
    for (const int64_t us : times) ASSERT_EQ(Appended(us), MsText(us)) << us << " microseconds";
}

// The tool's text table and CSV, written plainly row by row.
std::string PlainTable(const std::vector<std::string>& header, const std::vector<std::vector<TNumberCell>>& rows) {
    auto text = [](const TNumberCell& cell) { return cell.Ms ? MsText(cell.Value) : std::to_string(cell.Value); };
    std::vector<size_t> widths;
    // Headings are measured in characters, since a Cyrillic letter takes two bytes: "Было, мс" is
    // 8 wide but 14 bytes long. Cells are plain ASCII, so their size() is their width.
    for (const std::string& name : header) widths.push_back(Utf8Length(name));
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], text(row[c]).size());
    std::string out = "  ";
    for (size_t c = 0; c < header.size(); ++c)
        out += header[c] + (c + 1 < header.size() ? std::string(widths[c] - Utf8Length(header[c]) + 2, ' ') : "");
    out += "\n";
    for (const auto& row : rows) {
        out += "  ";
        // Each cell but the last is filled to the column's width plus two spaces. In a column 5
        // wide, "12" gets 5 - 2 + 2 = 5 spaces; the last column gets none, so lines have no
        // trailing blanks.
        for (size_t c = 0; c < row.size(); ++c)
            out += text(row[c]) + (c + 1 < row.size() ? std::string(widths[c] - text(row[c]).size() + 2, ' ') : "");
        out += "\n";
    }
    return out;
}

std::string PlainCsv(const std::vector<std::vector<TNumberCell>>& rows) {
    // The same heading has to be passed to WriteNumberCsv, or the comparison fails on the first
    // line.
    std::string out = "a,b,c\n";
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c)
            out += (c ? "," : "") + (row[c].Ms ? MsText(row[c].Value) : std::to_string(row[c].Value));
        out += "\n";
    }
    return out;
}

// Rows of an integer, a time and an integer; a row now and then much wider
// or negative, so that the widths come from anywhere in the list. The first
// integers rise like LBAs, across a power of ten, where the rows share their
// leading digits.
std::vector<std::vector<TNumberCell>> TestRows(int64_t count) {
    std::vector<std::vector<TNumberCell>> rows;
    // Seeded by the count, so each list is the same on every run.
    std::mt19937_64 random{uint64_t(count)};
    for (int64_t i = 0; i < count; ++i) {
        const bool wide = random() % 5000 == 0;
        // Steps of 37 plus a remainder of at most 36 keep these values strictly rising. They reach
        // 100000000 by row 271, where 99990000 + 271 * 37 = 100000027.
        const int64_t rising = 99990000 + i * 37 + int64_t(random() % 37);
        // Braces evaluate their values from left to right, so the random draws are used in a fixed
        // order.
        rows.push_back({{wide ? int64_t(random() % 1000000000000) : rising, false},
                        {int64_t(random() % 200000) - (wide ? 100000000 : 1000), true},
                        {-int64_t(random() % 30), false}});
    }
    return rows;
}

// The callback holds this, so a copied or moved object would still write into the first one. Text
// and WholeLines stand before Out, so they exist by the time it can be called.
struct TCollected {
    std::string Text;
    bool WholeLines = true;
    TTextOut Out{[this](const std::string& piece) {
        // Once false it stays false. The test for an empty piece must come first, as back() on an
        // empty string is undefined.
        WholeLines = WholeLines && !piece.empty() && piece.back() == '\n';
        Text += piece;
    }};
};

TEST(WriteNumberTable, TextAndCsvEqualThePlainFormattingOnAnyThreads) {
    const std::vector<std::string> header = {"Первый LBA", "Было, мс", "Δ"};
    // No rows at all leaves just the heading. The larger counts lie one below, at and one above
    // 4096 and 16384, where an error of one row would show.
    for (const int64_t count : {0, 1, 2, 4095, 4096, 4097, 16383, 16384, 16385, 70001}) {
        const std::vector<std::vector<TNumberCell>> rows = TestRows(count);
        // Fills out row after row, three cells each; copy returns the place for the next row. The
        // lambda only reads rows, which several threads may do at once.
        const TRowCells cells = [&](int64_t begin, int64_t end, TNumberCell* out) {
            for (int64_t row = begin; row < end; ++row)
                out = std::copy(rows[size_t(row)].begin(), rows[size_t(row)].end(), out);
        };
        const std::string table = PlainTable(header, rows), csv = PlainCsv(rows);
        for (const int threads : {1, 2, 3, 7}) {
            SCOPED_TRACE(testing::Message() << count << " rows, " << threads << " threads");
            TCollected text, comma;
            WriteNumberTable(header, count, threads, cells, text.Out);
            WriteNumberCsv("a,b,c\n", 3, count, threads, cells, comma.Out);
            text.Out.Flush();
            comma.Out.Flush();
            EXPECT_EQ(text.Text, table);
            EXPECT_EQ(comma.Text, csv);
            EXPECT_TRUE(text.WholeLines && comma.WholeLines);
        }
    }
}

// A last column's span that a caller got wrong (narrower than its cells)
// loses no cell and never writes past a piece's room.
TEST(WriteNumberTable, ALastColumnWiderThanItsSpanLosesNoCell) {
    const int64_t count = 20000;
    const TRowCells cells = [](int64_t begin, int64_t end, TNumberCell* out) {
        for (int64_t row = begin; row < end; ++row) {
            *out++ = {row, false};
            *out++ = {INT64_MIN + row, true};
        }
    };
    for (const int threads : {1, 3}) {
        TCollected text;
        // The second column's span claims 0 to 9, a few characters, while its cells near INT64_MIN
        // take about twenty.
        WriteNumberTable({"a", "b"}, {{0, count - 1}, {0, 9}}, count, threads, cells, text.Out);
        text.Out.Flush();
        // One line for each row and one for the heading.
        EXPECT_EQ(std::count(text.Text.begin(), text.Text.end(), '\n'), count + 1);
        EXPECT_NE(text.Text.find("  19999  " + MsText(INT64_MIN + 19999) + "\n"), std::string::npos);
    }
}

TEST(WriteRowsInPieces, AFailureOfTheFormattingOrOfTheOutputStopsTheWritingAndComesBack) {
    const TFormatRows format = [](int64_t begin, int64_t end, std::string& text) {
        // The string may still hold an earlier piece, so it is emptied before the new rows go in.
        text.clear();
        for (int64_t i = begin; i < end; ++i) {
            if (i == 40000) throw std::runtime_error("row");
            text += std::to_string(i) + "\n";
        }
    };
    for (const int threads : {1, 3, 7}) {
        TCollected collected;
        EXPECT_THROW(WriteRowsInPieces(100000, threads, format, collected.Out), std::runtime_error);
        // Rows 0 to 39999 have at most five digits and a line feed, 228890 bytes in total, which
        // is under the limit of 240000. All 100000 rows would take 588890.
        EXPECT_LT(collected.Text.size(), 40000 * 6u);  // nothing from after the failing row

        int64_t pieces = 0;
        TTextOut failing([&](const std::string&) {
            if (++pieces == 2) throw std::length_error("disk full");
        });
        // The last row is 39998, so the formatting cannot throw here. The two exception types are
        // unrelated below std::exception, so each check shows which failure came back.
        EXPECT_THROW(WriteRowsInPieces(39999, threads, format, failing), std::length_error);
    }
}

// The comparison's JSON line as the library writes the whole object.
std::string WholeJson(const TLog& before, const TLog& after, const TComparison& c) {
    TJson labels = TJson::array(), moves = TJson::array(), worse = TJson::array();
    for (int k = 0; k < CategoryCount; ++k) labels.push_back(CategoryLabelUtf8(k, c.Bounds));
    // Each row of the matrix is copied as CategoryCount numbers, making an array of arrays.
    for (int o = 0; o < CategoryCount; ++o) moves.push_back(std::vector<int64_t>(c.Moves[o], c.Moves[o] + CategoryCount));
    for (size_t i = 0; i < c.Worse.size(); ++i) {
        const TWorseRange& r = c.Worse[i];
        worse.push_back({{"first_lba", r.FirstLba}, {"end_lba", r.EndLba}, {"blocks", r.Blocks},
                         {"old_max_ms", MsNumber(r.OldMaxTime)}, {"new_max_ms", MsNumber(r.NewMaxTime)}});
    }
    const TJson all = {{"old", before.Path}, {"new", after.Path}, {"both", c.Both}, {"only_old", c.OnlyOld},
                       {"only_new", c.OnlyNew}, {"categories", labels}, {"moves", moves},
                       {"worse_blocks", c.WorseBlocks}, {"worse_ranges", worse}, {"old_counts", c.OldCounts},
                       {"new_counts", c.NewCounts}};
    return all.dump() + "\n";
}

TEST(WriteCompareJson, TheLinePieceByPieceEqualsTheWholeObjectsDump) {
    TLog before, after;
    // The quote in the path needs an escape in JSON, and the Cyrillic letters take more than one
    // byte each.
    before.Path = "стар\"ый.bin";
    after.Path = "new.bin";
    for (const size_t ranges : {size_t(0), size_t(1), size_t(17000)}) {
        TComparison c;
        c.Both = 7;
        c.Moves[1][4] = 3;
        c.WorseBlocks = 9;
        // The values follow from i alone, so they repeat on every run. For i = 0 the fifth is -5,
        // which brings a negative time into the output.
        for (size_t i = 0; i < ranges; ++i)
            c.Worse.push_back({int64_t(i) * 512, int64_t(i) * 512 + 256, int64_t(i) * 512 + 512, int32_t(i % 3 + 1),
                               int64_t(i * 7919 % 400000) - 5, int64_t(i * 104729 % 900000)});
        for (const int threads : {1, 3}) {
            TCollected collected;
            WriteCompareJson(before, after, c, threads, collected.Out);
            collected.Out.Flush();
            EXPECT_EQ(collected.Text, WholeJson(before, after, c)) << ranges << " ranges, " << threads << " threads";
        }
    }
}

}  // namespace
