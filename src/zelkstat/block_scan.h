#pragma once
// The cheap look at a block of records that the slow-block list needs
// before any per-record work: which groups of records hold a slow block,
// and whether the LBAs went on by the expected step. Four records a step
// with AVX2 where the processor has it (the viewer's tally's check).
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
