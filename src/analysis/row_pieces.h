#pragma once
// Long lists of rows (the worse ranges of a comparison, the slow ranges of a
// log: millions of them) written fast: the rows are formatted on several
// threads, many rows to a piece, into large buffers that go to the output in
// order, each as soon as it and those before it are done. Only a few pieces
// wait at a time, so the memory they take does not grow with the list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text_out.h"

// The characters of a UTF-8 text: what a column's width counts.
size_t Utf8Length(const std::string& text);

// Sets text to rows [begin, end). text comes holding an earlier piece (or
// nothing), whose bytes it replaces: a format that writes in place grows it
// only by the difference, without a first fill of the whole piece.
using TFormatRows = std::function<void(int64_t begin, int64_t end, std::string& text)>;

// format for every row of [0, rows), the pieces written to out in row order;
// the bytes are those of one thread for any threads. An exception of format
// or of out stops the writing and is rethrown here. out is written only from
// the calling thread.
void WriteRowsInPieces(int64_t rows, int threads, const TFormatRows& format, TTextOut& out);

// A cell of a row of numbers: an integer, or microseconds in milliseconds (MsText).
struct TNumberCell {
    int64_t Value;
    bool Ms;
};

// The cells of the rows [begin, end), row after row, as many to a row as the
// table has columns, each column of one kind (integers or times) in every row.
using TRowCells = std::function<void(int64_t begin, int64_t end, TNumberCell* cells)>;

// The least and the largest number of a column: the widest cell is of one of them.
struct TColumnSpan {
    int64_t Least, Largest;
};

// A text table of the tool (two blanks before a row, columns left-aligned
// with two blanks after the widest cell, the last unpadded) of the header and
// rows of numbers. The widths come from a first pass over the rows on threads,
// or from the columns' spans where the caller knows them.
void WriteNumberTable(const std::vector<std::string>& header, int64_t rows, int threads, const TRowCells& cells,
                      TTextOut& out);
void WriteNumberTable(const std::vector<std::string>& header, const std::vector<TColumnSpan>& spans, int64_t rows,
                      int threads, const TRowCells& cells, TTextOut& out);

// The rows as CSV lines under the header line (with its line break).
void WriteNumberCsv(const std::string& header, size_t columns, int64_t rows, int threads, const TRowCells& cells,
                    TTextOut& out);
