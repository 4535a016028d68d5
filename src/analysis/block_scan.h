#pragma once
// The cheap looks at a block of records before any per-record work: for the
// slow-block list, which groups of records hold a slow block; for the
// summary, the least, the largest and the sum of the times (and the
// extremes without the unreadable blocks where a block has some); for both,
// whether the LBAs went on by the expected step. Four records a step with
// AVX2 where the processor has it (the viewer's tally's check).
#include <cstdint>

#include "scan_record.h"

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
