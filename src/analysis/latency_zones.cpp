#include "latency_zones.h"

#include <algorithm>
#include <mutex>

#include "parallel_chunks.h"
#include "time_ranks.h"
#include "time_tally.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELKSTAT_WIDE_ZONES 1
#include <immintrin.h>
#endif

namespace {

// What one look at records of a zone gives: the bins of their times, the
// unreadable ones and the largest read time.
struct TZoneCount {
    uint32_t* Bins;  // TimeBinCount
    int32_t Unreadable = 0;
    int64_t Slowest = INT64_MIN;
};

void CountZoneRecordsPlain(const TScanRecord* records, int32_t begin, int32_t end, TZoneCount& count) {
    int64_t slowest = count.Slowest;
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time;
        ++count.Bins[TimeBin(time)];
        if (time == UnreadableBlockTime)
            ++count.Unreadable;
        else
            slowest = std::max(slowest, time);
    }
    count.Slowest = slowest;
}

#ifdef ZELKSTAT_WIDE_ZONES

// Four records a step: when their times are all read ones from 0 below
// 2^51 (the usual), the bins come from the bits of y = time + 1 made a
// double by adding it to 2^52 (exact there, as TimeBin's conversion), and
// the largest time from a compare; any other four go one by one.
__attribute__((target("avx2"))) void CountZoneRecordsWide(const TScanRecord* records, int32_t begin, int32_t end,
                                                          TZoneCount& count) {
    const __m256i outside = _mm256_set1_epi64x(int64_t(~((uint64_t(1) << 51) - 1)));
    const __m256i unreadable = _mm256_set1_epi64x(UnreadableBlockTime);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d magicValue = _mm256_set1_pd(4503599627370496.0);  // 2^52
    const __m256i binBase = _mm256_set1_epi64x(int64_t(TimeBinHalf) - int64_t(1023u << TimeBinMantissaBits));
    __m256i slowest = _mm256_set1_epi64x(count.Slowest);
    int32_t i = begin;
    for (; i + 3 < end; i += 4) {
        const auto* pairs = reinterpret_cast<const __m256i*>(records + i);
        const __m256i times = _mm256_unpackhi_epi64(_mm256_loadu_si256(pairs), _mm256_loadu_si256(pairs + 1));
        if (!_mm256_testz_si256(times, outside) ||
            _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(times, unreadable))) != 0) {
            TZoneCount one4{count.Bins};
            CountZoneRecordsPlain(records, i, i + 4, one4);
            count.Unreadable += one4.Unreadable;
            count.Slowest = std::max(count.Slowest, one4.Slowest);
            continue;
        }
        const __m256i y = _mm256_add_epi64(times, one);
        const __m256d value = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(y, magic)), magicValue);
        const __m256i bins =
            _mm256_add_epi64(_mm256_srli_epi64(_mm256_castpd_si256(value), 52 - TimeBinMantissaBits), binBase);
        alignas(32) int64_t bin[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bin), bins);
        ++count.Bins[bin[0]];
        ++count.Bins[bin[1]];
        ++count.Bins[bin[2]];
        ++count.Bins[bin[3]];
        slowest = _mm256_blendv_epi8(slowest, times, _mm256_cmpgt_epi64(times, slowest));
    }
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), slowest);
    for (const int64_t lane : lanes) count.Slowest = std::max(count.Slowest, lane);
    CountZoneRecordsPlain(records, i, end, count);
}

bool WideZones() {
    static const bool wide = WideTallyAvailable();
    return wide;
}

#else

void CountZoneRecordsWide(const TScanRecord* records, int32_t begin, int32_t end, TZoneCount& count) {
    CountZoneRecordsPlain(records, begin, end, count);
}

bool WideZones() { return false; }

#endif

void CountZoneRecords(const TScanRecord* records, int32_t begin, int32_t end, TZoneCount& count) {
    (WideZones() ? CountZoneRecordsWide : CountZoneRecordsPlain)(records, begin, end, count);
}

// A zone's figures from the count of all its records: the ranks from the
// bins, with a further look only at the times of the bins that hold them.
TLatencyZone ZoneOf(const TScanRecord* records, int32_t first, int32_t size, const std::vector<uint32_t>& bins,
                    int32_t unreadable, int64_t slowest) {
    TLatencyZone zone;
    zone.FirstIndex = first;
    zone.Records = size;
    zone.FirstLba = records[first].Lba;
    zone.LastLba = records[first + size - 1].Lba;
    zone.Unreadable = unreadable;
    const int64_t read = size - zone.Unreadable;
    if (read == 0) return zone;
    zone.HasTimes = true;
    const std::vector<int64_t> ranked = ReadTimesOfRanks(records + first, size, bins,
                                                         {NearestRank(read, 500), NearestRank(read, 990)},
                                                         zone.Unreadable);
    zone.MedianTime = ranked[0];
    zone.P99Time = ranked[1];
    zone.MaxTime = slowest;
    return zone;
}

// One zone's figures from one look at its records; bins is the thread's
// scratch, reused from zone to zone.
TLatencyZone MeasureZone(const TScanRecord* records, int32_t first, int32_t size, std::vector<uint32_t>& bins) {
    bins.assign(TimeBinCount, 0);
    TZoneCount count{bins.data()};
    CountZoneRecords(records, first, first + size, count);
    return ZoneOf(records, first, size, bins, count.Unreadable, count.Slowest);
}

// How a log of count records is cut: zones of size records, the last one
// also the rest.
struct TZoneCut {
    int32_t Count = 0, Zones = 0, Size = 0;

    TZoneCut(int32_t count, int32_t zones) : Count(count), Zones(ZoneCountFor(count, zones)) {
        Size = Zones > 0 ? count / Zones : 0;
    }
    int32_t ZoneOfRecord(int32_t index) const { return std::min(index / Size, Zones - 1); }
    int32_t First(int32_t zone) const { return zone * Size; }
    int32_t End(int32_t zone) const { return zone + 1 == Zones ? Count : (zone + 1) * Size; }
};

}  // namespace

int32_t ZoneCountFor(int32_t records, int32_t zones) { return std::min(std::max(records, 0), zones); }

std::vector<TLatencyZone> LatencyZones(const TScanRecord* records, int32_t count, int32_t zones, int threads,
                                       TPassControl* control) {
    const TZoneCut cut(count, zones);
    std::vector<TLatencyZone> result(static_cast<size_t>(cut.Zones));
    if (cut.Zones == 0) return result;
    std::vector<std::vector<uint32_t>> scratch(size_t(std::max(threads, 1)));
    TPassControl own;
    RunChunksInShares(
        cut.Zones, 1, threads, control ? *control : own,
        [&](int share, int64_t zone, int64_t, int64_t) {
            const int32_t first = cut.First(int32_t(zone));
            result[size_t(zone)] = MeasureZone(records, first, cut.End(int32_t(zone)) - first, scratch[size_t(share)]);
        },
        [&](int share) { std::vector<uint32_t>().swap(scratch[size_t(share)]); });
    return result;
}

// Bins of a group that a zone keeps or leaves out whole.
constexpr uint32_t GroupBins = 64;
constexpr uint32_t BinGroups = TimeBinCount / GroupBins;

// Whether any of a group's bins holds a count.
bool GroupUsed(const uint32_t* bins) {
    uint32_t any = 0;
    for (uint32_t bin = 0; bin < GroupBins; ++bin) any |= bins[bin];
    return any != 0;
}

// Each thread counts into bins of its own, and adds them to the zone's
// under the zone's lock at the end of each chunk and where a chunk goes on
// into the next zone. A zone keeps only the groups of bins that its times
// reached: the whole bins of every zone would fault in pages that no time
// reaches, and a look for the used groups at each addition costs less than
// marking them time by time.
struct TZonesPass::TState {
    struct TZone {
        std::mutex Lock;
        int16_t Slot[BinGroups];  // the group's place in Groups, or -1
        std::vector<uint32_t> Groups;
        int32_t Unreadable = 0;
        int64_t Slowest = INT64_MIN;

        TZone() { std::fill(std::begin(Slot), std::end(Slot), int16_t(-1)); }
        uint32_t* Group(uint32_t group) {
            if (Slot[group] < 0) {
                Slot[group] = int16_t(Groups.size() / GroupBins);
                Groups.resize(Groups.size() + GroupBins, 0);
            }
            return Groups.data() + size_t(Slot[group]) * GroupBins;
        }
        // The zone's bins into bins, which hold TimeBinCount zeros.
        void CopyTo(std::vector<uint32_t>& bins) const {
            for (uint32_t group = 0; group < BinGroups; ++group)
                if (Slot[group] >= 0)
                    std::copy_n(Groups.begin() + Slot[group] * GroupBins, GroupBins, bins.begin() + group * GroupBins);
        }
    };
    struct TShare {
        std::vector<uint32_t> Bins;
        TZoneCount Count{nullptr};
        std::vector<uint32_t> Scratch;  // a measured zone's bins
    };

    // A piece of a zone shorter than this goes straight into the zone's
    // bins: fewer records than the look for the used groups would cost.
    static constexpr int32_t ShortPiece = 4096;

    const TScanRecord* Records;
    TZoneCut Cut;
    std::unique_ptr<TZone[]> Zones;
    std::vector<TShare> Shares;
    std::vector<TLatencyZone> Result;

    void AddToZone(TZoneCount& count, int32_t index) {
        uint16_t used[BinGroups];
        uint32_t usedCount = 0;
        for (uint32_t group = 0; group < BinGroups; ++group)
            if (GroupUsed(count.Bins + group * GroupBins)) used[usedCount++] = uint16_t(group);
        TZone& zone = Zones[size_t(index)];
        {
            std::lock_guard<std::mutex> guard(zone.Lock);
            for (uint32_t k = 0; k < usedCount; ++k) {
                uint32_t* to = zone.Group(used[k]);
                const uint32_t* from = count.Bins + used[k] * GroupBins;
                for (uint32_t bin = 0; bin < GroupBins; ++bin) to[bin] += from[bin];
            }
            zone.Unreadable += count.Unreadable;
            zone.Slowest = std::max(zone.Slowest, count.Slowest);
        }
        for (uint32_t k = 0; k < usedCount; ++k) std::fill_n(count.Bins + used[k] * GroupBins, GroupBins, 0u);
        count = TZoneCount{count.Bins};
    }

    void AddShortPiece(int32_t begin, int32_t end, int32_t index) {
        TZone& zone = Zones[size_t(index)];
        std::lock_guard<std::mutex> guard(zone.Lock);
        for (int32_t i = begin; i < end; ++i) {
            const int64_t time = Records[i].Time;
            const uint32_t bin = TimeBin(time);
            ++zone.Group(bin / GroupBins)[bin % GroupBins];
            if (time == UnreadableBlockTime)
                ++zone.Unreadable;
            else
                zone.Slowest = std::max(zone.Slowest, time);
        }
    }
};

TZonesPass::TZonesPass(const TScanRecord* records, int32_t count, int32_t zones, int threads)
    : state_(new TState{records, TZoneCut(count, zones), nullptr, {}, {}}) {
    state_->Zones.reset(new TState::TZone[size_t(state_->Cut.Zones)]);
    state_->Shares.resize(size_t(std::max(threads, 1)));
    state_->Result.resize(size_t(state_->Cut.Zones));
}

TZonesPass::~TZonesPass() = default;

void TZonesPass::Chunk(int shareIndex, int32_t begin, int32_t end) {
    TState::TShare& share = state_->Shares[size_t(shareIndex)];
    if (share.Bins.empty()) {
        share.Bins.assign(TimeBinCount, 0);
        share.Count.Bins = share.Bins.data();
    }
    const TZoneCut& cut = state_->Cut;
    for (int32_t at = begin; at < end;) {
        const int32_t zone = cut.ZoneOfRecord(at);
        const int32_t pieceEnd = std::min(end, cut.End(zone));
        if (pieceEnd - at < TState::ShortPiece) {
            state_->AddShortPiece(at, pieceEnd, zone);
        } else {
            CountZoneRecords(state_->Records, at, pieceEnd, share.Count);
            state_->AddToZone(share.Count, zone);
        }
        at = pieceEnd;
    }
}

int32_t TZonesPass::Zones() const { return state_->Cut.Zones; }

int32_t TZonesPass::RecordsFor(int32_t zone) const { return state_->Cut.End(zone); }

void TZonesPass::Measure(int share, int32_t index) {
    const TZoneCut& cut = state_->Cut;
    const int32_t first = cut.First(index);
    const TState::TZone& zone = state_->Zones[size_t(index)];
    std::vector<uint32_t>& bins = state_->Shares[size_t(share)].Scratch;
    bins.assign(TimeBinCount, 0);
    zone.CopyTo(bins);
    state_->Result[size_t(index)] =
        ZoneOf(state_->Records, first, cut.End(index) - first, bins, zone.Unreadable, zone.Slowest);
}

std::vector<TLatencyZone> TZonesPass::Result() { return std::move(state_->Result); }
