#pragma once
// The runs of blocks that a comparison found slower: millions of them for
// logs of unrelated disks, kept in the parts the threads built them in, in
// rising LBA, never copied into one list.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "unfilled_allocator.h"

// No initial values: a list of millions of them is made without a first
// write of every one (TUnfilledAllocator), each written once, where it is filled.
struct TWorseRange {
    int64_t FirstLba, LastLba, EndLba;  // EndLba: LastLba + the new scan's step
    int32_t Blocks;
    int64_t OldMaxTime, NewMaxTime;
};

using TWorseRanges = std::vector<TWorseRange, TUnfilledAllocator<TWorseRange>>;

// Each field's least and largest over some ranges: the widths of a table of
// them follow from these without a look at every row.
struct TWorseSpan {
    TWorseRange Least{INT64_MAX, INT64_MAX, INT64_MAX, INT32_MAX, INT64_MAX, INT64_MAX};
    TWorseRange Largest{INT64_MIN, INT64_MIN, INT64_MIN, INT32_MIN, INT64_MIN, INT64_MIN};

    void Add(const TWorseRange& range);
    void Add(const TWorseSpan& other);
};
TWorseSpan SpanOf(const TWorseRange* ranges, size_t count);

class TWorseList {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A search among the parts; Visit goes through many in order.
    const TWorseRange& operator[](size_t index) const;
    void push_back(const TWorseRange& range);

    // The ranges [from, end) of part after those so far; span is theirs.
    void AppendPart(TWorseRanges&& part, size_t from, const TWorseSpan& span);

    // The fields' extremes over all the ranges.
    const TWorseSpan& Span() const { return span_; }

    // visit(range) of the ranges [begin, end) in order.
    template <class TVisit>
    void Visit(size_t begin, size_t end, TVisit&& visit) const {
        for (size_t p = PartOf(begin); begin < end; ++p) {
            const TPart& part = parts_[p];
            const size_t partEnd = std::min(end, part.Start + part.Ranges.size() - part.From);
            const TWorseRange* range = part.Ranges.data() + part.From + (begin - part.Start);
            for (; begin < partEnd; ++begin) visit(*range++);
        }
    }

private:
    struct TPart {
        TWorseRanges Ranges;
        size_t From;   // the first of Ranges in the list
        size_t Start;  // the index of Ranges[From] in the list
    };
    size_t PartOf(size_t index) const;

    std::vector<TPart> parts_;
    size_t size_ = 0;
    TWorseSpan span_;
};
