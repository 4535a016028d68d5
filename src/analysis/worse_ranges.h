#pragma once
// The runs of blocks that a comparison found slower: millions of them for
// logs of unrelated disks, packed in a few bytes each, kept in the parts the
// threads built them in, in rising LBA, never copied into one list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "unfilled_allocator.h"

struct TWorseRange {
    int64_t FirstLba, LastLba, EndLba;  // EndLba: LastLba + the new scan's step
    int32_t Blocks;
    int64_t OldMaxTime, NewMaxTime;
};

// Each field's least and largest over some ranges: the widths of a table of
// them follow from these without a look at every row.
struct TWorseSpan {
    TWorseRange Least{INT64_MAX, INT64_MAX, INT64_MAX, INT32_MAX, INT64_MAX, INT64_MAX};
    TWorseRange Largest{INT64_MIN, INT64_MIN, INT64_MIN, INT32_MIN, INT64_MIN, INT64_MIN};

    // Inline: a comparison adds each of millions of ranges as it closes it.
    void Add(const TWorseRange& range) { Add(range, range); }
    void Add(const TWorseSpan& other) { Add(other.Least, other.Largest); }

private:
    void Add(const TWorseRange& least, const TWorseRange& largest) {
        Least = {std::min(Least.FirstLba, least.FirstLba),     std::min(Least.LastLba, least.LastLba),
                 std::min(Least.EndLba, least.EndLba),         std::min(Least.Blocks, least.Blocks),
                 std::min(Least.OldMaxTime, least.OldMaxTime), std::min(Least.NewMaxTime, least.NewMaxTime)};
        Largest = {std::max(Largest.FirstLba, largest.FirstLba),     std::max(Largest.LastLba, largest.LastLba),
                   std::max(Largest.EndLba, largest.EndLba),         std::max(Largest.Blocks, largest.Blocks),
                   std::max(Largest.OldMaxTime, largest.OldMaxTime), std::max(Largest.NewMaxTime, largest.NewMaxTime)};
    }
};

// Ranges in rising LBA, each packed as the differences of its LBAs from the
// range before, its blocks and its times (zigzag), each field in as many
// bytes as it needs, their lengths in a head of two bytes: about 12 bytes
// for a usual range instead of 48. EndLba is not kept: a visit gives it
// from LastLba and the step it is told.
class TPackedRanges {
public:
    // Room for about expected ranges (none for 0), of which only the pages written are taken.
    explicit TPackedRanges(size_t expected = 0);
    TPackedRanges(TPackedRanges&& other) noexcept { *this = std::move(other); }
    TPackedRanges& operator=(TPackedRanges&& other) noexcept;

    size_t size() const { return count_; }
    void push_back(const TWorseRange& range);
    // The room beyond the ranges given back.
    void ShrinkToFit();

    // visit(range) of the ranges [from, to) in order.
    template <class TVisit>
    void Visit(size_t from, size_t to, uint64_t endStep, TVisit&& visit) const {
        if (from >= to) return;
        const TMark& mark = marks_[from / MarkEvery];
        const uint8_t* at = bytes_.data() + mark.Offset;
        int64_t lastLba = mark.LastLba;
        TWorseRange range;
        for (size_t skip = from % MarkEvery; skip > 0; --skip) at = Unpack(at, lastLba, range);
        for (size_t i = from; i < to; ++i) {
            at = Unpack(at, lastLba, range);
            range.EndLba = int64_t(uint64_t(range.LastLba) + endStep);
            visit(static_cast<const TWorseRange&>(range));
        }
    }

private:
    // Where every MarkEvery-th range starts, and the LastLba of the range before it.
    static constexpr size_t MarkEvery = 32;
    struct TMark {
        size_t Offset;
        int64_t LastLba;
    };
    static constexpr int Fields = 5;
    static constexpr size_t HeadBytes = 2, MostBytes = HeadBytes + Fields * sizeof(uint64_t);

    // A field of length bytes is read as a whole word and cut: the words
    // read past the last range's end are the zeros its last field wrote.
    static uint64_t LowBytes(unsigned length) {
        return length >= sizeof(uint64_t) ? ~uint64_t(0) : (uint64_t(1) << (8 * length)) - 1;
    }
    static int64_t Unzigzag(uint64_t value) { return int64_t(value >> 1) ^ -int64_t(value & 1); }

    static const uint8_t* Unpack(const uint8_t* at, int64_t& lastLba, TWorseRange& range) {
        uint16_t head;
        std::memcpy(&head, at, sizeof head);
        at += HeadBytes;
        // The places of the fields from the head alone, so that their reads do not wait on each other.
        uint64_t fields[Fields];
        unsigned place = 0;
        for (int f = 0; f < Fields; ++f) {
            const unsigned length = ((head >> (3 * f)) & 7) + 1;
            std::memcpy(&fields[f], at + place, sizeof fields[f]);
            fields[f] &= LowBytes(length);
            place += length;
        }
        at += place;
        range.FirstLba = int64_t(uint64_t(lastLba) + fields[0]);
        range.LastLba = int64_t(uint64_t(range.FirstLba) + fields[1]);
        range.Blocks = int32_t(fields[2]);
        range.OldMaxTime = Unzigzag(fields[3]);
        range.NewMaxTime = Unzigzag(fields[4]);
        lastLba = range.LastLba;
        return at;
    }

    std::vector<uint8_t, TUnfilledAllocator<uint8_t>> bytes_;  // used_ of them written, the rest room
    size_t used_ = 0, count_ = 0;
    int64_t lastLba_ = 0;
    std::vector<TMark> marks_;
};

class TWorseList {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A search among the parts and a walk from a mark; Visit goes through many in order.
    TWorseRange operator[](size_t index) const;
    // A range whose EndLba is LastLba + the step of the first range added.
    void push_back(const TWorseRange& range);

    // The ranges [from, end) of part after those so far; span is theirs,
    // but for EndLba, which SetEndStep gives once the parts are in.
    void AppendPart(TPackedRanges&& part, size_t from, const TWorseSpan& span);
    // The step from each range's LastLba to its EndLba, after the last AppendPart.
    void SetEndStep(uint64_t step);

    // The fields' extremes over all the ranges.
    const TWorseSpan& Span() const { return span_; }

    // visit(range) of the ranges [begin, end) in order.
    template <class TVisit>
    void Visit(size_t begin, size_t end, TVisit&& visit) const {
        for (size_t p = PartOf(begin); begin < end; ++p) {
            const TPart& part = parts_[p];
            const size_t partEnd = std::min(end, part.Start + part.Ranges.size() - part.From);
            part.Ranges.Visit(part.From + (begin - part.Start), part.From + (partEnd - part.Start), endStep_, visit);
            begin = partEnd;
        }
    }

private:
    struct TPart {
        TPackedRanges Ranges;
        size_t From;   // the first of Ranges in the list
        size_t Start;  // the index of Ranges[From] in the list
    };
    size_t PartOf(size_t index) const;

    std::vector<TPart> parts_;
    size_t size_ = 0;
    uint64_t endStep_ = 0;
    TWorseSpan span_;
};
