#pragma once
// The LBA step of a log: the most common difference between the LBAs of
// consecutive records. Found in the caller's own pass by a heavy-hitter
// count (a few candidates); only when none of them holds a majority of the
// differences does Finish count the candidates exactly in a second pass.
#include <cstdint>

#include "scan_record.h"

struct TLbaStep {
    bool Known = false;  // false for a log of one record
    int64_t Step = 0;
};

// The LBA after a block at lba: lba + the step (1 without one), wrapping.
inline int64_t EndLbaOf(int64_t lba, const TLbaStep& step) {
    return int64_t(uint64_t(lba) + uint64_t(step.Known ? step.Step : 1));
}

class TStepFinder {
public:
    static constexpr int Candidates = 4;

    void Add(int64_t lba) {
        if (seen_++ == 0) {
            previous_ = lba;
            return;
        }
        // Wrapping difference: any two LBAs give a defined value.
        const int64_t difference = int64_t(uint64_t(lba) - uint64_t(previous_));
        previous_ = lba;
        if (weight_[0] != 0 && difference == value_[0])
            ++weight_[0];
        else
            AddOther(difference);
    }

    // Add of each of count records; a block whose differences all equal the
    // leading candidate is one step.
    void AddBlock(const TScanRecord* records, int32_t count);

    // For a caller that checks a block in its own loop: the difference the
    // next LBA (after previous) must have for the block to be one step.
    // False when there is no leading candidate yet.
    bool Expects(uint64_t& step, uint64_t& previous) const {
        step = uint64_t(value_[0]);
        previous = uint64_t(previous_);
        return seen_ > 0 && weight_[0] != 0;
    }
    // A block checked so: same when Expects held and every difference
    // equalled its step; otherwise AddBlock's record-by-record way.
    void AddChecked(const TScanRecord* records, int32_t count, bool same);

    // The records [begin, end) of a chunk that a pass on several threads
    // checked against its own step (ChunkStepCheck), added in file order
    // after the chunks before it: the same as Add of each record, but a
    // steady chunk costs nothing once its step leads.
    void AddChunk(const TScanRecord* records, int32_t begin, int32_t end, uint64_t chunkStep, bool steady);

    // The step of the records that were added, which are records[0..count).
    TLbaStep Finish(const TScanRecord* records, int32_t count) const;

private:
    void AddOther(int64_t difference);

    int64_t value_[Candidates] = {};
    uint64_t weight_[Candidates] = {};
    bool used_[Candidates] = {};  // a slot of weight 0 still names its last value
    int64_t previous_ = 0;
    uint64_t seen_ = 0;
};

TLbaStep FindLbaStep(const TScanRecord* records, int32_t count);

// Whether the LBAs start, start + step, ... (steps more after start, each
// one step on, wrapping) rise: none, or a positive step that does not pass
// the largest LBA. The span is unsigned: from below zero it may pass INT64_MAX
// and still end at an LBA.
inline bool StepsRise(int64_t start, int64_t steps, uint64_t step) {
    uint64_t span;
    return steps == 0 || (int64_t(step) > 0 && !__builtin_mul_overflow(uint64_t(steps), step, &span) &&
                          span <= uint64_t(INT64_MAX) - uint64_t(start));
}

// What a chunk [begin, end) of a pass on several threads is checked against
// before the chunks before it are known: the step is its first difference
// (from the record before it; for the first chunk, between its first two
// records), previous the LBA that gives that difference to its first record.
inline void ChunkStepCheck(const TScanRecord* records, int32_t begin, int32_t end, uint64_t& step,
                           uint64_t& previous) {
    if (begin > 0) {
        previous = uint64_t(records[begin - 1].Lba);
        step = uint64_t(records[begin].Lba) - previous;
        return;
    }
    step = end > 1 ? uint64_t(records[1].Lba) - uint64_t(records[0].Lba) : 0;
    previous = uint64_t(records[0].Lba) - step;
}
