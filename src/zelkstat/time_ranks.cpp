#include "time_ranks.h"

#include <algorithm>

namespace {

constexpr int FineBits = 16;

// One wanted rank being narrowed: its rank among the times of [Low, High].
struct TSearch {
    int64_t Rank;  // 1-based within the span
    TTimeSpan Span;
    int Shift = 0;  // fine counter = (time - Low) >> Shift
    std::vector<uint32_t> Fine;
    bool Done() const { return Span.Low == Span.High; }
};

void PrepareFine(TSearch& search) {
    const uint64_t width = uint64_t(search.Span.High) - uint64_t(search.Span.Low);  // one less than the count
    search.Shift = 0;
    while ((width >> search.Shift) >= (uint64_t(1) << FineBits)) ++search.Shift;
    search.Fine.assign(size_t(width >> search.Shift) + 1, 0);
}

// One pass over the records for up to three searches of different spans.
void CountFine(const TScanRecord* records, int32_t count, const std::vector<TSearch*>& searches) {
    constexpr size_t Most = 3;
    uint64_t low[Most], width[Most];
    int shift[Most];
    uint32_t* fine[Most];
    const size_t n = std::min(searches.size(), Most);
    for (size_t k = 0; k < n; ++k) {
        PrepareFine(*searches[k]);
        low[k] = uint64_t(searches[k]->Span.Low);
        width[k] = uint64_t(searches[k]->Span.High) - low[k];
        shift[k] = searches[k]->Shift;
        fine[k] = searches[k]->Fine.data();
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t time = uint64_t(records[i].Time);
        for (size_t k = 0; k < n; ++k) {
            const uint64_t offset = time - low[k];
            if (offset <= width[k]) ++fine[k][offset >> shift[k]];
        }
    }
}

void Narrow(TSearch& search) {
    int64_t before = 0;
    size_t cell = 0;
    while (before + search.Fine[cell] < search.Rank) before += search.Fine[cell++];
    search.Rank -= before;
    const uint64_t low = uint64_t(search.Span.Low) + (uint64_t(cell) << search.Shift);
    search.Span = {int64_t(low), int64_t(low + ((uint64_t(1) << search.Shift) - 1))};
    search.Fine.clear();
}

}  // namespace

TTimeSpan TimeBinSpan(uint32_t bin) {
    const bool negative = bin < TimeBinHalf;
    const uint32_t f = negative ? TimeBinHalf - 1 - bin : bin - TimeBinHalf;
    uint64_t low = f, high = f;
    if (f >= (1u << TimeBinMantissaBits)) {
        const int top = int(f >> TimeBinMantissaBits) + TimeBinMantissaBits - 1;
        const uint64_t mantissa = f & ((1u << TimeBinMantissaBits) - 1);
        low = ((uint64_t(1) << TimeBinMantissaBits) + mantissa) << (top - TimeBinMantissaBits);
        high = low + (uint64_t(1) << (top - TimeBinMantissaBits)) - 1;
    }
    if (!negative) return {int64_t(low), int64_t(high)};
    return {int64_t(~high), int64_t(~low)};
}

std::vector<int64_t> TimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                  const std::vector<int64_t>& ranks) {
    std::vector<TSearch> searches;
    for (int64_t rank : ranks) {
        int64_t before = 0;
        uint32_t bin = 0;
        while (before + histogram[bin] < rank) before += histogram[bin++];
        TSearch search;
        search.Rank = rank - before;
        search.Span = TimeBinSpan(bin);
        searches.push_back(search);
    }
    // Ranks in one span share its passes: the first search of a span counts
    // for all, the others copy its counters.
    for (;;) {
        std::vector<TSearch*> open;
        for (TSearch& search : searches)
            if (!search.Done()) open.push_back(&search);
        if (open.empty()) break;
        std::vector<TSearch*> distinct;
        for (TSearch* search : open) {
            const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const TSearch* other) {
                return other->Span.Low == search->Span.Low && other->Span.High == search->Span.High;
            });
            if (!seen) distinct.push_back(search);
        }
        if (distinct.size() > 3) distinct.resize(3);  // the rest wait for the next pass
        CountFine(records, count, distinct);
        for (TSearch* search : open) {
            if (search->Fine.empty()) {
                for (TSearch* counted : distinct)
                    if (counted->Span.Low == search->Span.Low && counted->Span.High == search->Span.High) {
                        search->Shift = counted->Shift;
                        search->Fine = counted->Fine;
                    }
            }
        }
        for (TSearch* search : open)
            if (!search->Fine.empty()) Narrow(*search);
    }
    std::vector<int64_t> times;
    for (const TSearch& search : searches) times.push_back(search.Span.Low);
    return times;
}

int64_t NearestRank(int64_t count, int64_t perMille) { return std::max<int64_t>(1, (count * perMille + 999) / 1000); }
