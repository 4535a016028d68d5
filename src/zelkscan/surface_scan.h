#pragma once
// The scan itself: the blocks of a device read in order, one aligned read a
// block, each timed, and one record a block appended to the log. Platform
// neutral: the device, the log, the clock and the stop request come in.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "block_device.h"
#include "categories.h"
#include "log_output.h"
#include "scan_clock.h"

struct TScanPlan {
    uint64_t StartLba = 0;  // where the scan began before any stop: the share done counts from it
    uint64_t FirstLba = 0;  // where this run begins
    uint64_t EndLba = 0;  // the first sector not read
    uint32_t BlockSectors = 256;
    uint32_t SectorBytes = 512;
    uint32_t Retries = 0;  // further reads of a block that failed
    uint64_t RecordsEnd = 0;  // the log's offset after its last whole record
};

// Records are written at least this often (microseconds), so that a reader of
// the growing log sees recent blocks.
constexpr int64_t RecordWritePeriod = 250000;

struct TScanProgress {
    uint64_t FirstLba = 0, EndLba = 0;  // the whole scan's, from before any stop
    uint64_t RunFirstLba = 0;           // this run's first sector: its speed counts from it
    uint64_t NextLba = 0;               // the first sector not yet read
    uint64_t BytesRead = 0;
    int64_t Elapsed = 0;  // microseconds since the scan's start
    std::array<uint64_t, CategoryCount> Counts{};  // by the default bounds
    uint64_t Unreadable = 0;
};

enum class TScanEnd { Done, Stopped, Gone };

struct TScanResult {
    TScanEnd End = TScanEnd::Done;
    TScanProgress Progress;
    std::string Reason;  // Gone: the system's text
};

using TStopCheck = std::function<bool()>;
using TProgressSink = std::function<void(const TScanProgress&)>;

// Reads [plan.FirstLba, plan.EndLba) block by block into the log after
// plan.RecordsEnd. An unreadable block is read plan.Retries more times, then
// recorded with UnreadableBlockTime; a device that goes away ends the scan,
// as does stop() after the block in hand. Every record is in the log when it
// returns; a failing write of the log raises its Exception.
TScanResult SurfaceScan(TBlockDevice& device, TLogOutput& log, const TScanPlan& plan, TScanClock& clock,
                        const TStopCheck& stop, const TProgressSink& progress);
