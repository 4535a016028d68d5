#pragma once
// Exact order statistics of the times without sorting or copying the log:
// a coarse histogram (made by the caller in its own pass) tells which bin
// holds a wanted rank, and further passes count only inside that bin, with
// at most 2^16 counters each, until the value is known.
#include <cstdint>
#include <vector>

#include "scan_record.h"

// Bins like a floating-point number: every value below 128 has its own bin,
// above that each power of two is split into 128 bins. Negative times mirror
// the positive ones. The bins are in the order of the times.
constexpr int TimeBinMantissaBits = 7;
constexpr uint32_t TimeBinHalf = uint32_t(64 - TimeBinMantissaBits) << TimeBinMantissaBits;
constexpr uint32_t TimeBinCount = 2 * TimeBinHalf;

inline uint32_t TimeBin(int64_t time) {
    const uint64_t sign = uint64_t(time >> 63);  // all ones for a negative time
    const uint64_t x = uint64_t(time) ^ sign;    // -time - 1 for a negative time
    const int top = 63 - __builtin_clzll(x | 1);
    const uint32_t f = x < (1u << TimeBinMantissaBits)
                           ? uint32_t(x)
                           : (uint32_t(top - (TimeBinMantissaBits - 1)) << TimeBinMantissaBits) |
                                 (uint32_t(x >> (top - TimeBinMantissaBits)) & ((1u << TimeBinMantissaBits) - 1));
    return TimeBinHalf + (f ^ uint32_t(sign));
}

struct TTimeSpan {
    int64_t Low, High;  // inclusive
};
TTimeSpan TimeBinSpan(uint32_t bin);

// The times of the given ranks (1-based, in ascending order of the times),
// exact; histogram holds TimeBinCount counts of all count records' times.
std::vector<int64_t> TimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                  const std::vector<int64_t>& ranks);

// The nearest rank of a percentile given in tenths of a per cent (500 is the median).
int64_t NearestRank(int64_t count, int64_t perMille);
