/*
 * Keeps category counts and strip groups up to date while records are appended. Each added piece
 * is tallied once, and the result goes both to the running totals and to the last group. Record r
 * belongs to groups_[r / groupSize_], so records_, groupSize_ and groups_ have to change together.
 * When the groups grow too many, neighbours are merged and the group size doubles.
 */
#include "growing_tally.h"

#include <algorithm>
#include <cstdint>

#include "open_pass.h"
#include "strip_columns.h"
#include "time_tally.h"

namespace {

void AddColumn(TStripColumn& to, const TStripColumn& from) {
    for (int k = 0; k < CategoryCount; ++k) to.Count[k] += from.Count[k];
}

}  // namespace

TGrowingTally::TGrowingTally(const TCategoryBounds& bounds, const TCategoryCounts& counted, int64_t records,
                             const TStripColumn* columns, int32_t columnCount, int32_t groupSize, int32_t stripWidth)
    : tally_(StartCategoryTally(bounds)), counted_(counted), records_(records), groupSize_(std::max(groupSize, 1)) {
    // Leaving here keeps largestGroupCount_ at 0, which turns the strip off for good; the counts
    // still work.
    if (stripWidth <= 0 || (records > 0 && columnCount <= 0)) return;
    groups_.assign(columns, columns + columnCount);
    largestGroupCount_ = 4 * size_t(stripWidth);
    while (groups_.size() > largestGroupCount_) MergeGroupPairs();
}

void TGrowingTally::Add(const TScanRecord* records, int64_t count) {
    const bool strip = largestGroupCount_ > 0;
    while (count > 0) {
        // Up to the end of the group the records go on in: one group's counts in one look.
        const int64_t inGroup = records_ % groupSize_;
        // With groups of 100 and 250 records taken, 120 more are split into 50 and 70, unless
        // PassPieceRecords cuts them smaller.
        const int32_t part = int32_t(std::min<int64_t>({count, groupSize_ - inGroup, int64_t{PassPieceRecords}}));
        uint64_t above[CategoryCount - 1] = {};
        TallyTimesAbove(records, part, tally_.RisingBounds, above);
        AddTimesAbove(tally_, above, part);
        if (strip) {
            // A remainder of 0 means the last group is full, so a new one starts; otherwise the
            // piece continues the last group.
            if (inGroup == 0) groups_.emplace_back();
            AddColumn(groups_.back(), StripColumnOf(above, uint32_t(part)));
        }
        records_ += part;
        records += part;
        count -= part;
        if (groups_.size() > largestGroupCount_ && strip) MergeGroupPairs();
    }
}

TCategoryCounts TGrowingTally::Counts() const {
    TCategoryCounts counts = CategoryCountsOf(tally_);
    for (int i = 0; i < CategoryCount; ++i) counts[size_t(i)] += counted_[size_t(i)];
    return counts;
}

// Every group but the last is whole, so pairs from the first on are whole groups of twice the size.
void TGrowingTally::MergeGroupPairs() {
    // Rounding up keeps an odd last group: 5 groups become 3, the third copied alone. Merging in
    // place works because slot i is written only after groups 2i and 2i + 1 are read.
    const size_t merged = (groups_.size() + 1) / 2;
    for (size_t i = 0; i < merged; ++i) {
        const size_t second = std::min(2 * i + 1, groups_.size() - 1);
        TStripColumn pair = groups_[2 * i];
        if (second != 2 * i) AddColumn(pair, groups_[second]);
        groups_[i] = pair;
    }
    groups_.resize(merged);
    groupSize_ *= 2;
}

int32_t TGrowingTally::StripColumns(int32_t width, std::vector<TStripColumn>& columns) const {
    columns.clear();
    if (largestGroupCount_ == 0 || width <= 0 || records_ <= 0) return 0;
    const int64_t group = StripGroupSize(int32_t(std::min<int64_t>(records_, INT32_MAX)), width);
    for (int64_t begin = 0; begin < records_; begin += group) {
        const int64_t end = std::min(records_, begin + group);
        // A kept group lying across a column border counts in both columns: with kept groups of 4
        // and columns of 10, group 2 (records 8 to 11) goes into the first and the second.
        const auto first = groups_.begin() + begin / groupSize_, last = groups_.begin() + (end - 1) / groupSize_ + 1;
        TStripColumn column;
        for (auto kept = first; kept != last; ++kept) AddColumn(column, *kept);
        columns.push_back(column);
    }
    return int32_t(columns.size());
}
