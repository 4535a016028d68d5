#pragma once
// The latency along the disk: the log cut into zones of equal record count,
// each with the nearest-rank median and 99th percentile and the maximum of
// its times, as `zelkstat zones` prints them and the report draws them.
// Unreadable blocks are counted apart and left out of the times.
#include <cstdint>
#include <memory>
#include <vector>

#include "latency_zone.h"
#include "parallel_chunks.h"
#include "scan_record.h"

constexpr int32_t DefaultZoneCount = 200;
constexpr int32_t MaxZoneCount = 100000;

// The zones a log of records is cut into: zones, or one a record in a log
// of fewer records (none for none).
int32_t ZoneCountFor(int32_t records, int32_t zones);

// zones from 1 to MaxZoneCount; each zone holds count / ZoneCountFor records,
// the last one also the rest. The zones are computed on threads threads,
// each whole on one, so the result is the same for any count. A background
// job gives its control: the zones stop at its cancel flag (the result is
// then partly filled) and count each done zone in ChunksDone.
std::vector<TLatencyZone> LatencyZones(const TScanRecord* records, int32_t count, int32_t zones, int threads,
                                       TPassControl* control = nullptr);

// LatencyZones as one part of a pass that does other work on the same
// records: Chunk for every chunk [begin, end) of the log on the threads'
// shares, in any order; a zone is complete once the chunks of records
// [0, RecordsFor(zone)) are done, and Measure then gives its figures (a
// further look at its records only where a rank lies in a bin wider than
// one value). Result once every zone is measured: LatencyZones' zones, for
// any chunks and threads.
class TZonesPass {
public:
    TZonesPass(const TScanRecord* records, int32_t count, int32_t zones, int threads);
    ~TZonesPass();
    TZonesPass(const TZonesPass&) = delete;
    TZonesPass& operator=(const TZonesPass&) = delete;

    void Chunk(int share, int32_t begin, int32_t end);
    int32_t Zones() const;
    int32_t RecordsFor(int32_t zone) const;
    void Measure(int share, int32_t zone);
    std::vector<TLatencyZone> Result();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
