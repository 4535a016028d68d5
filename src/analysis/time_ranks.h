#pragma once
// Exact order statistics of the times without sorting or copying the log:
// a coarse histogram (made by the caller in its own pass) tells which bin
// holds a wanted rank, and further passes count only inside that bin, with
// at most 2^16 counters each, until the value is known.
#include <cstdint>
#include <cstring>
#include <vector>

#include "scan_record.h"

// Bins like a floating-point number with a 7-bit mantissa, of y = |time| + 1
// (-time for a negative one): every y below 256 has its own bin, above that
// each power of two is split into 128 bins. Negative times mirror the
// positive ones; the bins are in the order of the times. Below 2^53 the
// hardware's conversion to double gives the bin (exact there); above, the
// same bits come from counting leading zeros.
constexpr int TimeBinMantissaBits = 7;
constexpr uint32_t TimeBinHalf = 64u << TimeBinMantissaBits;
constexpr uint32_t TimeBinCount = 2 * TimeBinHalf;

inline uint32_t TimeBin(int64_t time) {
    const uint64_t sign = uint64_t(time >> 63);  // all ones for a negative time
    const uint64_t y = (uint64_t(time) ^ sign) + 1;
    uint32_t f;
    if (y <= (uint64_t(1) << 53)) {
        const double value = double(int64_t(y));
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        f = uint32_t(bits >> (52 - TimeBinMantissaBits)) - (1023u << TimeBinMantissaBits);
    } else {
        const int zeros = __builtin_clzll(y);
        f = uint32_t(63 - zeros) << TimeBinMantissaBits |
            (uint32_t((y << zeros) >> (63 - TimeBinMantissaBits)) & ((1u << TimeBinMantissaBits) - 1));
    }
    return TimeBinHalf + (f ^ uint32_t(sign));
}

// The counting pass's counters: two interleaved copies of the bins
// (neighbouring records often share a bin, and one copy would make each
// increment wait for the one before), then one counter for each time in
// [0, ExactTimes), which are counted there instead of in the bins: a wanted
// rank among them is known without a further pass over the records.
constexpr int64_t ExactTimes = int64_t(1) << 19;
constexpr size_t TimeCounterCount = 2 * size_t(TimeBinCount) + size_t(ExactTimes);

// The counter of a time, for the copy (0 or 1) of the bins.
inline size_t TimeCounter(int64_t time, uint32_t copy) {
    if (uint64_t(time) < uint64_t(ExactTimes)) return 2 * size_t(TimeBinCount) + size_t(time);
    return size_t(copy) * TimeBinCount + TimeBin(time);
}

// Adds the count records' times to counters (TimeCounterCount of them).
constexpr uintptr_t TimeBinLookAheadBytes = 32768;  // what the wide form asks for ahead of the records it counts
void CountTimeBins(const TScanRecord* records, int32_t count, uint32_t* counters);
// The two forms, for the tests: the wide one may run only where WideTallyAvailable().
void CountTimeBinsPlain(const TScanRecord* records, int32_t count, uint32_t* counters);
void CountTimeBinsWide(const TScanRecord* records, int32_t count, uint32_t* counters);

// The TimeBinCount bins of all the counted times, from the counters.
std::vector<uint32_t> TimeBinsOf(const std::vector<uint32_t>& counters);

struct TTimeSpan {
    int64_t Low, High;  // inclusive
};
TTimeSpan TimeBinSpan(uint32_t bin);

// The times of the given ranks (1-based, in ascending order of the times),
// exact; histogram holds TimeBinCount counts of all count records' times,
// exact (when not null) the ExactTimes counters of the counting pass, which
// spare the passes over the records for a rank in a bin of those times.
// Those passes run on threads threads.
std::vector<int64_t> TimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                  const std::vector<int64_t>& ranks, const uint32_t* exact = nullptr,
                                  int threads = 1);

// The nearest rank of a percentile given in tenths of a per cent (500 is the median).
int64_t NearestRank(int64_t count, int64_t perMille);
