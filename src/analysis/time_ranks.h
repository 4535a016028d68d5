#pragma once
// Exact order statistics of the times without sorting or copying the log:
// a coarse histogram (made by the caller in its own pass) tells which bin
// holds a wanted rank, and further passes count only inside that bin, with
// at most 2^16 counters each, until the value is known.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kept_blocks.h"
#include "scan_record.h"
#include "time_tally.h"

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

// One thread's counts of the times of a counting pass. Each time in
// [0, ExactTimes) has its own 8-bit counter (a wanted rank among them is
// then known without a further pass over the records), every other time
// counts in its bin. A counter that wraps to 0 carries into a 32-bit one of
// its time, made on the first wrap and touched only at its wraps. About
// 0.6 MB a thread: the counters of all threads stay in the caches beside
// the records streaming through them. The memory is kept in the pool that it
// came from for the next counts once these are gone (TKeptBlock).
constexpr int64_t ExactTimes = int64_t(1) << 19;

class TTimeCounts {
public:
    // pool outlives the counts.
    explicit TTimeCounts(TKeptBlocks& pool);
    TTimeCounts(TTimeCounts&&) = default;
    TTimeCounts& operator=(TTimeCounts&&) = default;
    ~TTimeCounts();

    // Makes the memory of count counts in pool now, before the threads of a
    // pass start, each to count about records times: their carries only
    // where a counter is likely to wrap, a small log's pass would make them
    // for nothing.
    static void Prepare(TKeptBlocks& pool, size_t count, int64_t records);

    // Adds the count records' times.
    void Count(const TScanRecord* records, int32_t count);

    // The bins of all the times counted (TimeBinCount), the exact ones
    // folded into theirs; added to bins.
    void AddBinsTo(uint32_t* bins) const;

    // How many of the times counted were UnreadableBlockTime: counted where
    // the times beyond the exact ones are, so that the usual lines of exact
    // times pay nothing for it.
    uint64_t Unreadable() const { return unreadable_; }

    // How often time (in [0, ExactTimes)) was counted.
    uint64_t CountOf(int64_t time) const {
        return Exact()[size_t(time)] + (carries_ ? uint64_t(Carries()[size_t(time)]) << 8 : 0);
    }

    // above[k] += the times counted above keys[k], for rising keys from -1
    // up to below ExactTimes (InExactRange): the category tally's counts.
    static bool InExactRange(const int64_t (&keys)[TallyKeys]);
    void AddCountsAbove(const int64_t (&keys)[TallyKeys], uint64_t (&above)[TallyKeys]) const;

private:
    void Carry(int64_t time);
    const uint8_t* Exact() const { return counters_.get(); }
    const uint32_t* Bins() const { return reinterpret_cast<const uint32_t*>(counters_.get() + ExactTimes); }
    uint32_t* Carries() const { return reinterpret_cast<uint32_t*>(carries_.get()); }

    TKeptBlock counters_;  // the exact counters, then the bins of the times outside [0, ExactTimes)
    TKeptBlock carries_;   // ExactTimes 32-bit ones from the first wrap on, cleared when given back
    std::vector<int32_t> carried_;  // the times whose counters wrapped, each once
    uint64_t unreadable_ = 0;
};

// What Count asks for ahead of the records it counts: a caller that works
// block by block in the cache thus has its next block on the way while it
// works on this one, and the memory does not wait for its loops.
constexpr uintptr_t TimeCountLookAheadBytes = 32768;

// The exact counts of times in [0, ExactTimes) of the parts of a pass, read
// in place from the parts' counters.
class TExactTimes {
public:
    explicit TExactTimes(const std::vector<const TTimeCounts*>& parts) : parts_(parts) {}
    uint64_t CountOf(int64_t time) const {
        uint64_t count = 0;
        for (const TTimeCounts* part : parts_) count += part->CountOf(time);
        return count;
    }

private:
    std::vector<const TTimeCounts*> parts_;
};

struct TTimeSpan {
    int64_t Low, High;  // inclusive
};
TTimeSpan TimeBinSpan(uint32_t bin);

// The times of the given ranks (1-based, in ascending order of the times),
// exact; histogram holds TimeBinCount counts of all count records' times,
// exact (when not null) the exact counts of the counting pass, which spare
// the passes over the records for a rank in a bin of those times. Those
// passes run on threads threads.
std::vector<int64_t> TimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                  const std::vector<int64_t>& ranks, const TExactTimes* exact = nullptr,
                                  int threads = 1);

// TimesOfRanks of the read blocks' times (ranks 1-based among them), of a
// histogram of all times: the unreadable blocks, all of UnreadableBlockTime,
// are skipped by a rank that reaches them, asked for again that many ranks
// further.
std::vector<int64_t> ReadTimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                      const std::vector<int64_t>& ranks, int64_t unreadable,
                                      const TExactTimes* exact = nullptr, int threads = 1);

// The nearest rank of a percentile given in tenths of a per cent (500 is the median).
int64_t NearestRank(int64_t count, int64_t perMille);
