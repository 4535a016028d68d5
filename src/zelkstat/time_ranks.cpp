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

// One pass over the records for N searches of different spans; N is a
// constant so that the spans stay in registers.
template <size_t N>
void CountFineSpans(const TScanRecord* records, int32_t count, TSearch* const* searches) {
    uint64_t low[N], width[N];
    int shift[N];
    uint32_t* fine[N];
    for (size_t k = 0; k < N; ++k) {
        PrepareFine(*searches[k]);
        low[k] = uint64_t(searches[k]->Span.Low);
        width[k] = uint64_t(searches[k]->Span.High) - low[k];
        shift[k] = searches[k]->Shift;
        fine[k] = searches[k]->Fine.data();
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t time = uint64_t(records[i].Time);
        for (size_t k = 0; k < N; ++k) {
            const uint64_t offset = time - low[k];
            if (offset <= width[k]) ++fine[k][offset >> shift[k]];
        }
    }
}

void CountFine(const TScanRecord* records, int32_t count, const std::vector<TSearch*>& searches) {
    switch (searches.size()) {
        case 1: CountFineSpans<1>(records, count, searches.data()); break;
        case 2: CountFineSpans<2>(records, count, searches.data()); break;
        default: CountFineSpans<3>(records, count, searches.data()); break;
    }
}

void Narrow(TSearch& search) {
    int64_t before = 0;
    size_t cell = 0;
    while (cell + 1 < search.Fine.size() && before + search.Fine[cell] < search.Rank) before += search.Fine[cell++];
    search.Rank -= before;
    const uint64_t low = uint64_t(search.Span.Low) + (uint64_t(cell) << search.Shift);
    search.Span = {int64_t(low), int64_t(low + ((uint64_t(1) << search.Shift) - 1))};
    search.Fine.clear();
}

}  // namespace

TTimeSpan TimeBinSpan(uint32_t bin) {
    const bool negative = bin < TimeBinHalf;
    const uint32_t f = negative ? TimeBinHalf - 1 - bin : bin - TimeBinHalf;
    const int exponent = int(f >> TimeBinMantissaBits);
    const uint64_t mantissa = (uint64_t(1) << TimeBinMantissaBits) + (f & ((1u << TimeBinMantissaBits) - 1));
    // y from 2^e (1 + m / 128) up to the next bin, rounded up: a bin below
    // y = 256 holds one value or none.
    constexpr uint64_t Top = uint64_t(1) << 63;  // the largest y: time INT64_MAX or INT64_MIN
    uint64_t yLow, yHigh;
    if (exponent >= TimeBinMantissaBits) {
        const int shift = exponent - TimeBinMantissaBits;
        yLow = mantissa > (Top >> shift) ? Top : mantissa << shift;
        yHigh = yLow == Top ? Top : std::min(Top, yLow + ((uint64_t(1) << shift) - 1));
    } else {
        const int shift = TimeBinMantissaBits - exponent;
        yLow = (mantissa + (uint64_t(1) << shift) - 1) >> shift;
        yHigh = ((mantissa + (uint64_t(1) << shift)) >> shift) - 1;
        if (yHigh < yLow) yHigh = yLow;  // an empty bin: any span will do
    }
    const uint64_t low = yLow - 1, high = yHigh - 1;  // |time| or -time - 1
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
