#include "latency_zones.h"

#include <algorithm>
#include <mutex>

#include "parallel_chunks.h"
#include "time_ranks.h"

namespace {

// What one look at records of a zone gives: the bins of their times (the
// span of them touched from Low to High), the unreadable ones and the
// largest read time.
struct TZoneCount {
    uint32_t* Bins;  // TimeBinCount
    uint32_t Low = TimeBinCount, High = 0;
    int32_t Unreadable = 0;
    int64_t Slowest = INT64_MIN;
};

void CountZoneRecords(const TScanRecord* records, int32_t begin, int32_t end, TZoneCount& count) {
    uint32_t low = count.Low, high = count.High;
    int64_t slowest = count.Slowest;
    for (int32_t i = begin; i < end; ++i) {
        const int64_t time = records[i].Time;
        const uint32_t bin = TimeBin(time);
        ++count.Bins[bin];
        low = std::min(low, bin);
        high = std::max(high, bin);
        if (time == UnreadableBlockTime)
            ++count.Unreadable;
        else
            slowest = std::max(slowest, time);
    }
    count.Low = low;
    count.High = high;
    count.Slowest = slowest;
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

// Each thread counts into bins of its own the zone it is in, and adds them
// to the zone's under the zone's lock when it goes on to another zone or
// has no chunk left. A zone keeps only the span of bins its threads touched:
// the whole bins of every zone would fault in pages that no time reaches.
struct TZonesPass::TState {
    struct TZone {
        std::mutex Lock;
        uint32_t Low = 0;            // the bin of Span[0]
        std::vector<uint32_t> Span;  // bins from Low on
        int32_t Unreadable = 0;
        int64_t Slowest = INT64_MIN;

        // Span widened to hold bins [low, high].
        void Cover(uint32_t low, uint32_t high) {
            if (Span.empty()) {
                Low = low;
                Span.assign(high - low + 1, 0);
                return;
            }
            if (low < Low) {
                Span.insert(Span.begin(), Low - low, 0);
                Low = low;
            }
            if (high >= Low + Span.size()) Span.resize(high - Low + 1, 0);
        }
        // The zone's bins into bins, which hold TimeBinCount zeros.
        void CopyTo(std::vector<uint32_t>& bins) const { std::copy(Span.begin(), Span.end(), bins.begin() + Low); }
    };
    struct TShare {
        int32_t Zone = -1;  // the zone Count holds, or -1
        std::vector<uint32_t> Bins;
        TZoneCount Count{nullptr};
    };

    const TScanRecord* Records;
    TZoneCut Cut;
    int Threads;
    std::unique_ptr<TZone[]> Zones;
    std::vector<TShare> Shares;

    void AddToZone(TShare& share) {
        if (share.Zone < 0) return;
        TZoneCount& count = share.Count;
        TZone& zone = Zones[size_t(share.Zone)];
        {
            std::lock_guard<std::mutex> guard(zone.Lock);
            zone.Cover(count.Low, count.High);
            for (uint32_t bin = count.Low; bin <= count.High; ++bin) zone.Span[bin - zone.Low] += count.Bins[bin];
            zone.Unreadable += count.Unreadable;
            zone.Slowest = std::max(zone.Slowest, count.Slowest);
        }
        std::fill(count.Bins + count.Low, count.Bins + count.High + 1, 0u);
        count = TZoneCount{count.Bins};
        share.Zone = -1;
    }
};

TZonesPass::TZonesPass(const TScanRecord* records, int32_t count, int32_t zones, int threads)
    : state_(new TState{records, TZoneCut(count, zones), threads, nullptr, {}}) {
    state_->Zones.reset(new TState::TZone[size_t(state_->Cut.Zones)]);
    state_->Shares.resize(size_t(std::max(threads, 1)));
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
        if (zone != share.Zone) {
            state_->AddToZone(share);
            share.Zone = zone;
        }
        const int32_t pieceEnd = std::min(end, cut.End(zone));
        CountZoneRecords(state_->Records, at, pieceEnd, share.Count);
        at = pieceEnd;
    }
}

void TZonesPass::FinishShare(int share) { state_->AddToZone(state_->Shares[size_t(share)]); }

std::vector<TLatencyZone> TZonesPass::Result() {
    const TZoneCut& cut = state_->Cut;
    std::vector<TLatencyZone> result(static_cast<size_t>(cut.Zones));
    std::vector<std::vector<uint32_t>> scratch(size_t(std::max(state_->Threads, 1)));
    TPassControl control;
    RunChunksInShares(
        cut.Zones, 1, state_->Threads, control,
        [&](int share, int64_t index, int64_t, int64_t) {
            const int32_t first = cut.First(int32_t(index));
            const TState::TZone& zone = state_->Zones[size_t(index)];
            std::vector<uint32_t>& bins = scratch[size_t(share)];
            bins.assign(TimeBinCount, 0);
            zone.CopyTo(bins);
            result[size_t(index)] =
                ZoneOf(state_->Records, first, cut.End(int32_t(index)) - first, bins, zone.Unreadable, zone.Slowest);
        },
        nullptr);
    return result;
}
