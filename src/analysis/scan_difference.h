#pragma once
// How a disk changed between an earlier scan and the open one: the change of
// each block's category, matched by LBA. The counts come from the
// comparison's matrix over pieces of both logs cut at the same LBAs, on all
// cores; the change of any one block is looked up when it is needed, so
// that nothing beyond the two logs grows with their size.
#include <array>
#include <cstdint>
#include <vector>

#include "categories.h"
#include "lba_step.h"
#include "other_disks.h"
#include "parallel_chunks.h"
#include "scan_compare.h"
#include "scan_record.h"

// By rising severity, so that the worst of several is their maximum.
enum class TChange : uint8_t { Faster, Same, OnlyInOne, Slower, MuchSlower };
constexpr int ChangeCount = 5;

// The change of a block in both logs from category was to category is.
inline TChange ChangeOfMove(int was, int is) {
    if (is >= was + 2) return TChange::MuchSlower;
    if (is == was + 1) return TChange::Slower;
    return is == was ? TChange::Same : TChange::Faster;
}

using TChangeCounts = std::array<int64_t, ChangeCount>;  // blocks of each TChange

// The five counts of a comparison: its matrix sorted by change, and the
// blocks only in the old log and only in the new one together.
TChangeCounts ChangeCountsOf(const TMoveCounts& moves);
TChangeCounts ChangeCountsOf(const TComparison& comparison);

// Two logs by their records; the difference describes the new one's blocks.
struct TScanPair {
    const TScanRecord* Old = nullptr;
    int32_t OldCount = 0;
    const TScanRecord* New = nullptr;
    int32_t NewCount = 0;
    TCategoryBounds Bounds = DefaultBounds;  // the categories whose changes are shown
};

struct TDifference {
    TChangeCounts Counts{};
    int64_t Both = 0;              // blocks in both logs
    TLbaStep OldStep, NewStep;     // the step that most pieces of each log keep
    int32_t OldOutOfOrder = -1;    // FirstRecordOutOfOrder of each log
    int32_t NewOutOfOrder = -1;
    int32_t StripGroup = 1;        // StripGroupSize of the new log for the strip's width
    std::vector<uint8_t> Strip;    // the worst TChange of each strip group
};

struct TDifferencePlan {
    int32_t StripWidth = 1;
    int Threads = 1;
    int32_t ChunkRecords = 1 << 13;  // new-log records a piece; smaller in the tests, to cut across pieces
};

// The chunks of the pass, for its progress: ChunksDone of this many.
int64_t DifferenceChunkCount(const TScanPair& pair, const TDifferencePlan& plan);

// The pass over both logs under the category bounds of now. Valid only when
// both rise (OldOutOfOrder and NewOutOfOrder -1): otherwise the counts mean
// nothing. False, with out incomplete, when the pass was cancelled.
bool ComputeDifference(const TScanPair& pair, const TDifferencePlan& plan, TPassControl& control, TDifference& out);

// What the difference tells of whether the logs are of one disk.
TDiskSigns DiskSignsOf(const TDifference& difference);
inline bool PlainlyDifferentDisks(const TDifference& difference) {
    return PlainlyDifferentDisks(DiskSignsOf(difference));
}

// The changes of the new log's blocks [first, first + count), written to
// changes; for the visible rows. Both logs must rise.
void LookUpChanges(const TScanPair& pair, int32_t first, int32_t count, uint8_t* changes);

// The first new-log block of change from start on, else the first from 0
// (the block search's wrap); -1 when the new log has none.
int32_t FindChange(const TScanPair& pair, int32_t start, TChange change);

// The old log's record of new block newIndex's LBA, or -1 when it has none.
int32_t MatchingOldRecord(const TScanPair& pair, int32_t newIndex);
