#pragma once
#include <cstdint>

// One scanned block as stored in the log. Packed: records start at whatever
// offset the header length gives, so a pointer to one may have any alignment.
#pragma pack(push, 1)
struct TScanRecord {
    int64_t Lba;   // logical block address
    int64_t Time;  // access time in microseconds
};
#pragma pack(pop)

// The time a scan records for a block it could not read: longer than any
// read that returns (about 16.7 minutes), so it falls into the last category
// with any bounds, and small enough that four billion of them sum in int64_t.
constexpr int64_t UnreadableBlockTime = 999999999;

static_assert(sizeof(TScanRecord) == 16, "a log record is 16 bytes");
static_assert(alignof(TScanRecord) == 1, "records are read in place at any alignment");
