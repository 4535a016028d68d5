#pragma once
// The cheap looks at a block of records before any per-record work: for the
// slow-block list, which groups of records hold a slow block; for the
// summary, the least, the largest and the sum of the times (and the
// extremes without the unreadable blocks where a block has some); for both,
// whether the LBAs went on by the expected step. Four records a step with
// AVX2 where the processor has it (the viewer's tally's check).
#include <cstdint>

#include "scan_record.h"

// The records that one fault maps: the 64 KiB around the page it is for.
constexpr int32_t MapAheadRecords = 4096;

// A loop over records [begin, end) that prefetches lookAhead records ahead
// calls this at each record at it starts from: at every MapAheadRecords of
// them it reads the last record that the prefetches of the next ones reach,
// so that its pages are mapped before they ask. A prefetch of a page that a
// fresh mapping has not faulted in yet is dropped, after its walk of the
// page tables, and the loop then waits for the memory (a pass over a log
// just mapped took some 15 % more processor time). One read serves the
// pages its fault maps; a read more often stalls a loop over pages already
// mapped.
inline void MapAhead(const TScanRecord* records, int64_t at, int64_t begin, int64_t end, int64_t lookAhead) {
    if ((at - begin) % MapAheadRecords != 0) return;
    const int64_t last = at + MapAheadRecords + lookAhead - 1;
    if (last < end) (void)*reinterpret_cast<const volatile uint8_t*>(records + last);
}

// How far ahead of the records it looks at the scan asks for them: the
// memory keeps streaming to each of many threads while it works.
constexpr uintptr_t ScanLookAheadBytes = 32768;
constexpr int32_t ScanLookAheadRecords = int32_t(ScanLookAheadBytes / sizeof(TScanRecord));

constexpr int32_t ScanGroupRecords = 16;
constexpr int32_t ScanBlockRecords = 64 * ScanGroupRecords;  // one bit a group

struct TBlockScan {
    uint64_t SlowGroups = 0;  // bit g: a record of group g has Time above over
    bool Steady = true;       // every LBA is the one before (previous first) + step, wrapping
};

// count at most ScanBlockRecords.
TBlockScan ScanBlock(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous);

// The two forms, for the tests: the wide one may run only where WideTallyAvailable().
TBlockScan ScanBlockPlain(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous);
TBlockScan ScanBlockWide(const TScanRecord* records, int32_t count, int64_t over, uint64_t step, uint64_t previous);

// Whether every LBA of records[0, count) is the one before (previous first)
// + step, wrapping: ScanBlock's check over any number of records.
bool SteadyLbas(const TScanRecord* records, int32_t count, uint64_t step, uint64_t previous);

struct TBlockStats {
    int64_t Min = INT64_MAX, Max = INT64_MIN;
    uint64_t SumLow = 0;   // of the low 32 bits of the times
    uint64_t SumHigh = 0;  // of time >> 32, wrapping: with SumLow, the exact total
    bool Steady = true;    // as TBlockScan's, previous first
};

// records[begin, end), end > begin.
TBlockStats BlockStats(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous);
TBlockStats BlockStatsPlain(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous);
TBlockStats BlockStatsWide(const TScanRecord* records, int32_t begin, int32_t end, uint64_t step, uint64_t previous);

// The stats of records[begin, end), which hold unreadable blocks, given the
// read blocks' least and largest time (INT64_MAX and INT64_MIN when none was
// read): a look at the records again only when either is the unreadable
// time, so that the loop over every block stays as it is.
void LeaveOutUnreadable(const TScanRecord* records, int32_t begin, int32_t end, TBlockStats& stats);
