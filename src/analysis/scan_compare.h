#pragma once
// Two scans of the same disk matched by LBA (both rising): which blocks
// are in both, how their categories moved, and where they became slower.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "categories.h"
#include "scan_record.h"

// The index of the first record whose LBA is not above the one before, or -1.
int32_t FirstRecordOutOfOrder(const TScanRecord* records, int32_t count);

// No initial values: a list of millions of them is made without a first
// write of every one (TUnfilledAllocator), each written once, where it is filled.
struct TWorseRange {
    int64_t FirstLba, LastLba, EndLba;  // EndLba: LastLba + the new scan's step
    int32_t Blocks;
    int64_t OldMaxTime, NewMaxTime;
};

// An allocator whose resize leaves the new elements of a plain type as they
// come: the threads that fill a long list in place first touch its pages.
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUnfilledAllocator<U>;
    };
    TUnfilledAllocator() = default;
    template <class U>
    TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... TArgs>
    void construct(U* place, TArgs&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<TArgs>(args)...);
    }
};
using TWorseRanges = std::vector<TWorseRange, TUnfilledAllocator<TWorseRange>>;

struct TComparison {
    int64_t Both = 0, OnlyOld = 0, OnlyNew = 0;
    int64_t Moves[CategoryCount][CategoryCount] = {};  // [old category][new category], blocks in both
    TWorseRanges Worse;  // runs of consecutive matched blocks that moved to a slower category
    int64_t WorseBlocks = 0;
    std::array<int64_t, CategoryCount> OldCounts{}, NewCounts{};
};

// Both logs must rise throughout (FirstRecordOutOfOrder -1). On threads
// threads, the same for any count.
TComparison CompareScans(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                         int32_t newCount, int threads);

// Of a comparison only the matrix and the only-in counts: no ranges and no
// step, for a caller that cuts both logs into pieces at the same LBAs and
// adds the pieces' counts up (they add up to CompareScans' over the whole).
struct TMoveCounts {
    int64_t Both = 0, OnlyOld = 0, OnlyNew = 0;
    int64_t Moves[CategoryCount][CategoryCount] = {};  // as TComparison's
};
TMoveCounts CountScanMoves(const TScanRecord* oldRecords, int32_t oldCount, const TScanRecord* newRecords,
                           int32_t newCount);
