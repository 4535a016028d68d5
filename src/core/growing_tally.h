#pragma once
// The counts and the strip of a log that grows, taken on from the open
// pass's and kept as new records come: each new record is looked at once,
// by the pass's own tally, so the cost of a look follows what it brings and
// not the size of the log.
#include <cstdint>
#include <vector>

#include "categories.h"
#include "scan_record.h"
#include "strip_columns.h"

class TGrowingTally {
public:
    // What the open pass gave for its records: their counts and its strip
    // columns, each its group's records per category (groupSize records each,
    // the last one perhaps fewer; none when the pass kept no strip,
    // stripWidth 0). bounds: the pass's.
    TGrowingTally(const TCategoryBounds& bounds, const TCategoryCounts& counted, int64_t records,
                  const TStripColumn* columns, int32_t columnCount, int32_t groupSize, int32_t stripWidth);

    // Takes count records that follow those taken so far.
    void Add(const TScanRecord* records, int64_t count);

    int64_t Records() const { return records_; }
    TCategoryCounts Counts() const;

    // The strip for the records so far in at most width columns, as the open
    // pass groups them (StripGroupSize), into columns; returns their number.
    // A column takes the counts of the kept groups it touches: what a pass
    // would give where the groups fit in the columns, else at most one kept
    // group more at each end. Costs the kept groups, which stay below about
    // four times the width.
    int32_t StripColumns(int32_t width, std::vector<TStripColumn>& columns) const;

private:
    void MergeGroupPairs();

    TCategoryTally tally_;  // of the records added since the pass
    TCategoryCounts counted_;
    int64_t records_ = 0;
    int64_t groupSize_ = 1;
    size_t largestGroupCount_ = 0;  // 0: no strip kept
    std::vector<TStripColumn> groups_;  // each group's records per category
};
