#include "time_ranks.h"

#include <algorithm>

#include "parallel_chunks.h"
#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELKSTAT_WIDE_RANKS 1
#include <immintrin.h>
#endif

namespace {

constexpr int FineBits = 16;

// How far ahead the fine pass asks for the records: a few pages, so that the
// memory keeps streaming while a step counts one by one.
constexpr uintptr_t FineLookAheadBytes = 4096;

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

constexpr size_t MaxSpans = 3;

// The spans of one pass: a time counts in span k when time - Low[k] (wrapping)
// is at most Width[k].
struct TFineSpans {
    size_t Count = 0;
    uint64_t Low[MaxSpans], Width[MaxSpans];
    int Shift[MaxSpans];
    uint32_t* Fine[MaxSpans];
};

// Records [begin, end) into the fine counters; N is a constant so that the
// spans stay in registers.
template <size_t N>
void CountFineRecords(const TScanRecord* records, int32_t begin, int32_t end, const TFineSpans& spans) {
    uint64_t low[N], width[N];
    int shift[N];
    uint32_t* fine[N];
    for (size_t k = 0; k < N; ++k) {
        low[k] = spans.Low[k];
        width[k] = spans.Width[k];
        shift[k] = spans.Shift[k];
        fine[k] = spans.Fine[k];
    }
    for (int32_t i = begin; i < end; ++i) {
        const uint64_t time = uint64_t(records[i].Time);
        for (size_t k = 0; k < N; ++k) {
            const uint64_t offset = time - low[k];
            if (offset <= width[k]) ++fine[k][offset >> shift[k]];
        }
    }
}

void CountFinePlain(const TScanRecord* records, int32_t begin, int32_t end, const TFineSpans& spans) {
    switch (spans.Count) {
        case 1: CountFineRecords<1>(records, begin, end, spans); break;
        case 2: CountFineRecords<2>(records, begin, end, spans); break;
        default: CountFineRecords<3>(records, begin, end, spans); break;
    }
}

constexpr size_t CounterBytes = size_t(ExactTimes) + TimeBinCount * sizeof(uint32_t);
constexpr size_t CarryBytes = size_t(ExactTimes) * sizeof(uint32_t);
// Times a counting pass takes from which some 8-bit counter is likely to
// wrap: a disk's usual reads take a few hundred distinct times.
constexpr int64_t WrapLikelyRecords = int64_t(1) << 20;

}  // namespace

void TTimeCounts::Prepare(TKeptBlocks& pool, size_t count, int64_t records) {
    KeepBlocks(pool, CounterBytes, count, true);
    if (records >= WrapLikelyRecords) KeepBlocks(pool, CarryBytes, count);
}

// Used counters are cleared here, by the thread that counts in them; new
// ones are left to fault in as the counts reach them, not all at once while
// the other threads fault in the records. The carries are cleared where
// they were used, when given back.
TTimeCounts::TTimeCounts(TKeptBlocks& pool)
    : counters_(nullptr, TBlockReturn{&pool, CounterBytes, false}),
      carries_(nullptr, TBlockReturn{&pool, CarryBytes, true}) {
    bool zeroed;
    counters_ = TakeKeptBlock(pool, CounterBytes, false, zeroed);
    if (!zeroed) std::memset(counters_.get(), 0, CounterBytes);
}

TTimeCounts::~TTimeCounts() {
    if (carries_)
        for (int32_t time : carried_) Carries()[size_t(time)] = 0;
}

void TTimeCounts::Count(const TScanRecord* records, int32_t count) {
    uint8_t* exact = counters_.get();
    uint32_t* bins = reinterpret_cast<uint32_t*>(counters_.get() + ExactTimes);
    auto countOne = [&](int64_t time) {
        if (uint64_t(time) < uint64_t(ExactTimes)) {
            if (__builtin_expect(++exact[time] == 0, 0)) Carry(time);
        } else {
            ++bins[TimeBin(time)];
            unreadable_ += time == UnreadableBlockTime;
        }
    };
    // A cache line of records at a time, with one look ahead and, when all
    // its times are exact ones (the usual), one look at their wraps.
    constexpr int32_t LineRecords = int32_t(64 / sizeof(TScanRecord));
    int32_t i = 0;
    for (; i + LineRecords <= count; i += LineRecords) {
        __builtin_prefetch(reinterpret_cast<const char*>(records + i) + TimeCountLookAheadBytes);
        uint64_t times[LineRecords], outside = 0;
        for (int32_t k = 0; k < LineRecords; ++k) {
            times[k] = uint64_t(records[i + k].Time);
            outside |= times[k];
        }
        if (outside >= uint64_t(ExactTimes)) {
            for (int32_t k = 0; k < LineRecords; ++k) countOne(int64_t(times[k]));
            continue;
        }
        uint8_t after[LineRecords], wrapped = 1;
        for (int32_t k = 0; k < LineRecords; ++k) {
            after[k] = ++exact[times[k]];
            wrapped = std::min(wrapped, after[k]);
        }
        if (__builtin_expect(wrapped == 0, 0))
            for (int32_t k = 0; k < LineRecords; ++k)
                if (after[k] == 0) Carry(int64_t(times[k]));
    }
    for (; i < count; ++i) countOne(records[i].Time);
}

void TTimeCounts::Carry(int64_t time) {
    bool zeroed;
    if (!carries_) carries_ = TakeKeptBlock(*carries_.get_deleter().Pool, CarryBytes, true, zeroed);
    if (Carries()[size_t(time)]++ == 0) carried_.push_back(int32_t(time));
}

void TTimeCounts::AddBinsTo(uint32_t* bins) const {
    const uint32_t* own = Bins();
    for (uint32_t bin = 0; bin < TimeBinCount; ++bin) bins[bin] += own[bin];
    // Each bin of the exact times is a run of them.
    for (int64_t time = 0; time < ExactTimes;) {
        const uint32_t bin = TimeBin(time);
        const int64_t end = std::min(TimeBinSpan(bin).High + 1, ExactTimes);
        uint32_t sum = 0;
        for (; time < end; ++time) sum += Exact()[size_t(time)];
        bins[bin] += sum;
    }
    for (int32_t time : carried_) bins[TimeBin(time)] += Carries()[size_t(time)] << 8;
}

bool TTimeCounts::InExactRange(const int64_t (&keys)[TallyKeys]) {
    for (int k = 0; k < TallyKeys; ++k)
        if (keys[k] < -1 || keys[k] >= ExactTimes || (k > 0 && keys[k] < keys[k - 1])) return false;
    return true;
}

void TTimeCounts::AddCountsAbove(const int64_t (&keys)[TallyKeys], uint64_t (&above)[TallyKeys]) const {
    uint64_t running = 0;  // the counts from the key on up: at first those from ExactTimes on, all in bins
    for (uint32_t bin = TimeBinHalf; bin < TimeBinCount; ++bin) running += Bins()[bin];
    int64_t top = ExactTimes;
    for (int k = TallyKeys - 1; k >= 0; --k) {
        const int64_t from = keys[k] + 1;
        uint32_t part = 0;  // below 2^19 counters of at most 255
        for (int64_t time = from; time < top; ++time) part += Exact()[size_t(time)];
        running += part;
        top = from;
        uint64_t carried = 0;
        for (int32_t time : carried_)
            if (time >= from) carried += Carries()[size_t(time)];
        above[k] += running + (carried << 8);
    }
}

namespace {

#ifdef ZELKSTAT_WIDE_RANKS

// The spans hold few of the times: four records a step are looked at
// together (the layout of TallyTimesAboveWide), and counted one by one only
// when one of them lies in a span.
__attribute__((target("avx2"))) void CountFineWide(const TScanRecord* records, int32_t count, const TFineSpans& spans) {
    const __m256i sign = _mm256_set1_epi64x(INT64_MIN);
    __m256i low[MaxSpans], width[MaxSpans];  // width in offset binary, for the unsigned compare
    for (size_t k = 0; k < spans.Count; ++k) {
        low[k] = _mm256_set1_epi64x(int64_t(spans.Low[k]));
        width[k] = _mm256_xor_si256(_mm256_set1_epi64x(int64_t(spans.Width[k])), sign);
    }
    const auto* pairs = reinterpret_cast<const __m256i*>(records);
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        __builtin_prefetch(reinterpret_cast<const char*>(uintptr_t(records + i) + FineLookAheadBytes));
        const __m256i times =
            _mm256_unpackhi_epi64(_mm256_loadu_si256(pairs + i / 2), _mm256_loadu_si256(pairs + i / 2 + 1));
        __m256i outside = _mm256_set1_epi64x(-1);
        for (size_t k = 0; k < spans.Count; ++k) {
            const __m256i offset = _mm256_xor_si256(_mm256_sub_epi64(times, low[k]), sign);
            outside = _mm256_and_si256(outside, _mm256_cmpgt_epi64(offset, width[k]));
        }
        if (_mm256_movemask_pd(_mm256_castsi256_pd(outside)) != 0xF) CountFinePlain(records, i, i + 4, spans);
    }
    CountFinePlain(records, i, count, spans);
}

bool WideRanks() {
    static const bool wide = WideTallyAvailable();
    return wide;
}

#else

void CountFineWide(const TScanRecord* records, int32_t count, const TFineSpans& spans) {
    CountFinePlain(records, 0, count, spans);
}

bool WideRanks() { return false; }

#endif

void CountFineSpans(const TScanRecord* records, int32_t count, const TFineSpans& spans) {
    if (WideRanks())
        CountFineWide(records, count, spans);
    else
        CountFinePlain(records, 0, count, spans);
}

// Records per chunk of a fine pass on several threads.
constexpr int32_t FineChunkRecords = 1 << 17;

// One pass over the records for the searches of different spans; on several
// threads each counts into its own cells, which are then added up.
void CountFine(const TScanRecord* records, int32_t count, const std::vector<TSearch*>& searches, int threads) {
    TFineSpans spans;
    spans.Count = std::min(searches.size(), MaxSpans);
    for (size_t k = 0; k < spans.Count; ++k) {
        PrepareFine(*searches[k]);
        spans.Low[k] = uint64_t(searches[k]->Span.Low);
        spans.Width[k] = uint64_t(searches[k]->Span.High) - spans.Low[k];
        spans.Shift[k] = searches[k]->Shift;
        spans.Fine[k] = searches[k]->Fine.data();
    }
    if (threads <= 1 || count <= FineChunkRecords) {
        CountFineSpans(records, count, spans);
        return;
    }
    using TCells = std::vector<std::vector<uint32_t>>;
    std::vector<TCells> shares(static_cast<size_t>(threads));
    TPassControl control;
    RunChunksInShares(
        count, FineChunkRecords, threads, control,
        [&](int share, int64_t, int64_t begin, int64_t end) {
            TCells& cells = shares[size_t(share)];
            TFineSpans own = spans;
            for (size_t k = 0; k < spans.Count; ++k) {
                if (cells.size() <= k) cells.emplace_back(searches[k]->Fine.size(), 0);
                own.Fine[k] = cells[k].data();
            }
            CountFineSpans(records + begin, int32_t(end - begin), own);
        },
        nullptr);
    for (const TCells& cells : shares)
        for (size_t k = 0; k < cells.size(); ++k)
            for (size_t cell = 0; cell < cells[k].size(); ++cell) searches[k]->Fine[cell] += cells[k][cell];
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
                                  const std::vector<int64_t>& ranks, const TExactTimes* exact, int threads) {
    std::vector<TSearch> searches;
    for (int64_t rank : ranks) {
        int64_t before = 0;
        uint32_t bin = 0;
        while (before + histogram[bin] < rank) before += histogram[bin++];
        TSearch search;
        search.Rank = rank - before;
        search.Span = TimeBinSpan(bin);
        if (exact && search.Span.Low >= 0 && search.Span.High < ExactTimes) {  // the value from its counters
            int64_t time = search.Span.Low;
            for (uint64_t here; uint64_t(search.Rank) > (here = exact->CountOf(time)); ++time)
                search.Rank -= int64_t(here);
            search.Span = {time, time};
        }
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
        CountFine(records, count, distinct, threads);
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

std::vector<int64_t> ReadTimesOfRanks(const TScanRecord* records, int32_t count, const std::vector<uint32_t>& histogram,
                                      const std::vector<int64_t>& ranks, int64_t unreadable, const TExactTimes* exact,
                                      int threads) {
    std::vector<int64_t> times = TimesOfRanks(records, count, histogram, ranks, exact, threads);
    if (unreadable == 0) return times;
    std::vector<int64_t> further;
    std::vector<size_t> which;
    for (size_t i = 0; i < ranks.size(); ++i)
        if (times[i] >= UnreadableBlockTime) {
            further.push_back(ranks[i] + unreadable);
            which.push_back(i);
        }
    if (further.empty()) return times;
    const std::vector<int64_t> later = TimesOfRanks(records, count, histogram, further, exact, threads);
    for (size_t k = 0; k < which.size(); ++k) times[which[k]] = later[k];
    return times;
}
