#pragma once
// The overview strip's grouping: the whole log in at most one pixel column
// per group of consecutive records, each coloured by its slowest record.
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

// Classifies the records into the canvas's top row and repeats it down the
// full height; columns past the last group keep what they had.
void PaintStrip(const TIndexCanvas& canvas, const TScanRecord* records, int32_t recordCount,
                const TCategoryBounds& bounds);

// The same for columns already classified: categories[0 .. columns) into the
// top row (at most the canvas's width), repeated down the full height.
void PaintStripColumns(const TIndexCanvas& canvas, const uint8_t* categories, int32_t columns);
