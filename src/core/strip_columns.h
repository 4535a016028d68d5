#pragma once
// The overview strip's grouping: the whole log in at most one pixel column
// per group of consecutive records, each a stacked bar of its group's
// categories or a column in the colour of its slowest record.
#include <cstdint>

#include "categories.h"
#include "index_canvas.h"
#include "scan_record.h"

// Records per column: the smallest group size whose columns fit in width
// (ceil(recordCount / width), at least 1), so that every record lies in a
// visible column.
int32_t StripGroupSize(int32_t recordCount, int32_t width);

// Writes the category of the slowest record of each group of group
// consecutive records (the last holding the rest; running maximum from 0, so
// times of 0 or below count as 0) into categories and returns the number of
// groups, ceil(recordCount / group). Reads every record once.
int32_t ClassifyGroups(const TScanRecord* records, int32_t recordCount, int32_t group, const TCategoryBounds& bounds,
                       uint8_t* categories);

// Writes the category of each column's slowest record (running maximum from
// 0, so times of 0 or below count as 0) into categories[0 .. columns) and
// returns the number of columns, at most width. Reads every record once.
int32_t ClassifyStripColumns(const TScanRecord* records, int32_t recordCount, int32_t width,
                             const TCategoryBounds& bounds, uint8_t* categories);

// The largest Time of [begin, end), or 0 when none is above 0. Written once
// plainly and once with vector compares, used where WideTallyAvailable().
int64_t SlowestTimePlain(const TScanRecord* begin, const TScanRecord* end);
int64_t SlowestTimeWide(const TScanRecord* begin, const TScanRecord* end);
// The one of the two this processor runs best.
int64_t SlowestTime(const TScanRecord* begin, const TScanRecord* end);

// How the strip draws a column.
enum class TStripStyle : uint8_t {
    Stacked,     // a bar of the group's categories, fastest at the bottom
    WorstBlock,  // the whole column in the category of the group's slowest record
};

// One column's records in each category.
struct TStripColumn {
    uint32_t Count[CategoryCount] = {};
};

// The column of records records of which above[k] have a time above the
// tally's k-th rising bound (TallyTimesAbove's rule, the panel's counts).
TStripColumn StripColumnOf(const uint64_t (&above)[CategoryCount - 1], uint32_t records);

// The slowest category with a record in column; 0 for an empty one.
int SlowestCategoryOf(const TStripColumn& column);

// Counts each column's records per category by bounds into columns[0 ..
// columns) and returns the number of columns, at most width (the groups of
// ClassifyStripColumns).
int32_t CountStripColumns(const TScanRecord* records, int32_t recordCount, int32_t width,
                          const TCategoryBounds& bounds, TStripColumn* columns);

// The pixel heights of a stacked bar of height pixels, fastest category
// first: each category with a record gets at least one pixel, the rest is
// shared by the counts (largest remainders), and they sum to height. When
// there are more such categories than pixels, the slowest of them get one
// each, so a one-pixel bar shows the slowest record's category.
void StackedBarHeights(const TStripColumn& column, int32_t height, int32_t (&heights)[CategoryCount]);

// Paints columns[0 .. count) (at most the canvas's width) in style, down the
// full height; the columns past them keep what they had.
void PaintStripBars(const TIndexCanvas& canvas, const TStripColumn* columns, int32_t count, TStripStyle style);

// Counts the records into columns and paints them in style: the whole strip
// of a log. Columns past the last group keep what they had.
void PaintStrip(const TIndexCanvas& canvas, const TScanRecord* records, int32_t recordCount,
                const TCategoryBounds& bounds, TStripStyle style);

// The same for columns already classified: categories[0 .. columns) into the
// top row (at most the canvas's width), repeated down the full height.
void PaintStripColumns(const TIndexCanvas& canvas, const uint8_t* categories, int32_t columns);

// The columns [First, Last] that hold records [first, first + count); empty
// (Last < First) without records.
struct TStripSpan {
    int32_t First = 0;
    int32_t Last = -1;
};
TStripSpan StripColumnsOfRecords(int64_t first, int64_t count, int32_t recordCount, int32_t width);

// The record that column x stands for: the middle of its group, x taken
// within the columns (a drag past either end); -1 without records.
int32_t StripRecordAt(int32_t x, int32_t recordCount, int32_t width);

// The colour (0x00BBGGRR) of the frame over the columns that the map shows:
// of a few bright colours, the one farthest from every category colour and
// from the black background.
uint32_t StripFrameColor(const TCategoryColors& colors);
