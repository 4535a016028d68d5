#pragma once
// The runs of blocks that a comparison found slower: millions of them for
// logs of unrelated disks, packed in a few bytes each, kept in the parts the
// threads built them in, in rising LBA, never copied into one list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Where a range of a packed list starts, and the LastLba of the range before it.
struct TRangeMark {
    size_t Offset;
    int64_t LastLba;
};

// Room for the packed lists that one thread builds one after another: each
// grows at the free end of the room's last block, and the next starts after
// what it keeps. The blocks are large, so that a pass on many threads maps
// memory a few times instead of once a chunk, and its page faults do not
// wait on another thread's mapping. They are of small pages: a fresh huge
// page costs more than the faults it saves where the system hands its free
// huge pages back to the machine under it (a virtual machine's, as here).
// A room serves one thread at a time; the lists built in it share it.
class TRangeRoom {
public:
    // A first block of firstBytes made now, later ones of blockBytes (or
    // more, for a list that needs it).
    TRangeRoom(size_t firstBytes, size_t blockBytes);
    ~TRangeRoom();
    TRangeRoom(const TRangeRoom&) = delete;
    TRangeRoom& operator=(const TRangeRoom&) = delete;

    // The free end with at least bytes of room. start (or null) holds the
    // used bytes of the list at the free end, which move along when it must
    // change blocks.
    uint8_t* Grow(uint8_t* start, size_t used, size_t bytes);
    // The list at the free end keeps bytes of it; the rest serves the next.
    void Keep(size_t bytes);

    // Where the list at the free end writes its marks until it is kept.
    std::vector<TRangeMark>& Marks() { return marks_; }

private:
    void NewBlock(size_t bytes);

    const size_t blockBytes_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint8_t* free_ = nullptr;  // the first byte no list keeps
    size_t left_ = 0;          // the bytes of the last block from free_ on
    std::vector<TRangeMark> marks_;
};

// Ranges in rising LBA, each packed as the differences of its LBAs from the
// range before, its blocks less one and its times (zigzag), each field in
// as many bytes as it needs (none for a zero: a range of one block is its
// gap and its two times), their lengths in a head of two bytes: about 8
// bytes for a usual range instead of 48. A comparison of unrelated logs
// keeps millions of them, and fresh memory is what they cost most. EndLba
// is not kept: a visit gives it from LastLba and the step it is told.
class TPackedRanges {
public:
    TPackedRanges() = default;
    // Built at the room's free end until ShrinkToFit, which it keeps alive.
    explicit TPackedRanges(std::shared_ptr<TRangeRoom> room);
    TPackedRanges(TPackedRanges&& other) noexcept { *this = std::move(other); }
    TPackedRanges& operator=(TPackedRanges&& other) noexcept;

    size_t size() const { return count_; }
    void push_back(const TWorseRange& range);
    // The room beyond the ranges given back (to the room's next list), but
    // for one more range: a comparison adds the last of each chunk later.
    void ShrinkToFit();

    // visit(range) of the ranges [from, to) in order.
    template <class TVisit>
    void Visit(size_t from, size_t to, uint64_t endStep, TVisit&& visit) const {
        if (from >= to) return;
        const TMark& mark = marks_[from / MarkEvery];
        const uint8_t* at = bytes_ + mark.Offset;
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
    // Every MarkEvery-th range is marked.
    static constexpr size_t MarkEvery = 32;
    using TMark = TRangeMark;
    static constexpr int Fields = 5;
    static constexpr size_t HeadBytes = 2, MostBytes = HeadBytes + Fields * sizeof(uint64_t);

    // The length of a field by its code in the head: a field of seven bytes takes eight.
    static constexpr uint8_t CodeLengths[8] = {0, 1, 2, 3, 4, 5, 6, 8};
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
            const unsigned length = CodeLengths[(head >> (3 * f)) & 7];
            std::memcpy(&fields[f], at + place, sizeof fields[f]);
            fields[f] &= LowBytes(length);
            place += length;
        }
        at += place;
        range.FirstLba = int64_t(uint64_t(lastLba) + fields[0]);
        range.LastLba = int64_t(uint64_t(range.FirstLba) + fields[1]);
        range.Blocks = int32_t(uint32_t(fields[2]) + 1);
        range.OldMaxTime = Unzigzag(fields[3]);
        range.NewMaxTime = Unzigzag(fields[4]);
        lastLba = range.LastLba;
        return at;
    }

    size_t MarkCount() const { return (count_ + MarkEvery - 1) / MarkEvery; }
    void GrowBytes();
    void GrowMarks();
    void TakeOwnCopy();

    std::shared_ptr<TRangeRoom> room_;  // the blocks that bytes_ and marks_ may lie in
    bool atFreeEnd_ = false;            // bytes_ at the room's free end, marks_ in its scratch
    uint8_t* bytes_ = nullptr;          // used_ of capacity_ written
    TMark* marks_ = nullptr;            // MarkCount() of markCapacity_
    size_t used_ = 0, capacity_ = 0, markCapacity_ = 0, count_ = 0;
    int64_t lastLba_ = 0;
    // A list of its own, or one that grew past what its room kept for it.
    std::vector<uint8_t, TUnfilledAllocator<uint8_t>> ownBytes_;
    std::vector<TMark> ownMarks_;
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
