/*
 * Counts a log's records by category and computes the strip's columns in one pass over chunks
 * shared among threads. PlanOpenPass makes each chunk of whole strip groups, so a worker in
 * RunChunk writes only its own chunk's result and its own groups' columns and needs no lock. A
 * chunk's Done flag is set last; Counts, RecordsDone and FinishedColumns go by that flag, so they
 * can report on a pass that is still running or was cancelled.
 */
#include "open_pass.h"

#include <algorithm>
#include <chrono>

#include "strip_columns.h"
#include "time_tally.h"

TOpenPassPlan PlanOpenPass(int32_t recordCount, int32_t stripWidth, int64_t minChunkRecords) {
    TOpenPassPlan plan;
    plan.RecordCount = std::max(recordCount, 0);
    plan.GroupSize = StripGroupSize(plan.RecordCount, stripWidth);
    plan.Columns = stripWidth > 0 ? int32_t(ChunkCountOf(plan.RecordCount, plan.GroupSize)) : 0;
    // Rounding the chunk to whole groups keeps a group from being split between two threads. Both
    // lower limits of 1 keep ChunkRecords from becoming 0 when minChunkRecords is 0 or negative.
    const int64_t groupsPerChunk = std::max<int64_t>(1, ChunkCountOf(std::max<int64_t>(minChunkRecords, 1), plan.GroupSize));
    plan.ChunkRecords = groupsPerChunk * plan.GroupSize;
    plan.Chunks = ChunkCountOf(plan.RecordCount, plan.ChunkRecords);
    return plan;
}

// Without a control from the caller the pass uses its own, so RunChunk can test control_ without a
// null check.
TOpenPass::TOpenPass(const TOpenPassPlan& plan, const TCategoryTally& tally, TPassControl* control)
    : plan_(plan),
      tally_(tally),
      control_(control ? *control : ownControl_),
      results_(new TChunkResult[size_t(plan.Chunks)]),
      columns_(size_t(plan.Columns)),
      stripColumns_(size_t(plan.Columns)) {
    // Only the bounds of the given tally are wanted. Its counts are cleared because Counts starts
    // from a copy of tally_ and adds the finished chunks to it.
    tally_.Records = 0;
    for (uint64_t& above : tally_.Above) above = 0;
}

void TOpenPass::Run(const TRecordReader& read, int threads) {
    // Each thread's pieces are its share's, kept from chunk to chunk: a
    // buffer new to each chunk would fault in its pages anew. Not in
    // thread-local storage: where the toolchain emulates that, a thread's end
    // may free it before the destructors of what it holds have run.
    std::vector<TThreadPieces> shares(size_t(std::max(threads, 1)));
    RunChunksInShares(
        plan_.RecordCount, plan_.ChunkRecords, threads, control_,
        [&](int share, int64_t chunk, int64_t begin, int64_t end) {
            RunChunk(read, shares[size_t(share)], chunk, begin, end);
        },
        [](int) {});
}

namespace {

// A read that came back within this is taken for one from memory or the cache.
constexpr auto QuickRead = std::chrono::milliseconds(2);
// Between the two limits the piece keeps its size. Cancelling is noticed only between pieces, so
// shrinking after a slow read also shortens that wait.
constexpr auto SlowRead = std::chrono::milliseconds(8);

void AdaptPiece(int32_t& piece, std::chrono::steady_clock::duration took) {
    if (took < QuickRead) piece = std::min(piece * 2, PassLargestPieceRecords);
    if (took > SlowRead) piece = std::max(piece / 2, PassPieceRecords);
}

}  // namespace

// Tallies one chunk piece by piece. If cancelled it returns with Done unset, and its partial
// counts stay out of Counts.
void TOpenPass::RunChunk(const TRecordReader& read, TThreadPieces& pieces, int64_t chunk, int64_t begin,
                         int64_t end) {
    std::vector<TScanRecord>& buffer = pieces.Buffer;
    int32_t& piece = pieces.Records;
    TChunkResult& result = results_[size_t(chunk)];
    const bool strip = plan_.Columns > 0;
    // A chunk begins on a group boundary, so the division is exact: with groups of 100, a chunk
    // from 300 starts in group 3 and that group ends at 400, or at end if the log is shorter.
    int64_t group = begin / plan_.GroupSize, groupEnd = std::min<int64_t>(end, (group + 1) * plan_.GroupSize);
    uint64_t groupAbove[CategoryCount - 1] = {};  // of the group so far, added to the chunk's at its end
    for (int64_t at = begin; at < end;) {
        if (control_.Cancelled.load(std::memory_order_relaxed)) return;  // this chunk stays undone
        const int32_t count = int32_t(std::min<int64_t>(piece, end - at));
        if (buffer.size() < size_t(count)) buffer.resize(size_t(piece));
        const auto asked = std::chrono::steady_clock::now();
        // The records are used through the returned pointer, so nothing below relies on their
        // being in buffer.
        const TScanRecord* records = read(at, count, buffer.data());
        AdaptPiece(piece, std::chrono::steady_clock::now() - asked);
        // However large the piece has grown, it is tallied in steps of at most PassPieceRecords.
        for (int32_t step = 0; step < count; step += PassPieceRecords) {
            const int32_t stepCount = std::min(PassPieceRecords, count - step);
            const TScanRecord* stepRecords = records + step;
            const int64_t stepAt = at + step;
            if (!strip) {
                TallyTimesAbove(stepRecords, stepCount, tally_.RisingBounds, result.Above);
                continue;
            }
            // The step's part of each group it touches, counted in the same look;
            // a group ends within this chunk, and its column is its counts.
            for (int32_t i = 0; i < stepCount;) {
                // With groups of 100, a step of 250 records from 300 splits into parts of 100, 100
                // and 50; the last 50 wait in groupAbove for the next step to complete their
                // group.
                const int32_t part = int32_t(std::min<int64_t>(stepCount - i, groupEnd - (stepAt + i)));
                TallyTimesAbove(stepRecords + i, part, tally_.RisingBounds, groupAbove);
                i += part;
                if (stepAt + i == groupEnd) {
                    FinishGroup(result, group, groupAbove, uint32_t(groupEnd - group * plan_.GroupSize));
                    ++group;
                    // Clipped to end because the log's last group may be short; FinishGroup then
                    // gets its real number of records.
                    groupEnd = std::min<int64_t>(end, groupEnd + plan_.GroupSize);
                }
            }
        }
        at += count;
    }
    // The release store comes after all writes to the chunk's counts and columns, so a thread that
    // reads Done as true with acquire order sees them complete.
    result.Done.store(true, std::memory_order_release);
    chunksDone_.fetch_add(1, std::memory_order_acq_rel);
}

// Turns a finished group's counts into its column, then moves them into the chunk's sum and zeroes
// them, ready for the next group.
void TOpenPass::FinishGroup(TChunkResult& result, int64_t group, uint64_t (&above)[CategoryCount - 1],
                            uint32_t records) {
    const TStripColumn column = StripColumnOf(above, records);
    stripColumns_[size_t(group)] = column;
    columns_[size_t(group)] = uint8_t(SlowestCategoryOf(column));
    for (int k = 0; k < CategoryCount - 1; ++k) {
        result.Above[k] += above[k];
        above[k] = 0;
    }
}

TCategoryCounts TOpenPass::Counts() const {
    TCategoryTally sum = tally_;
    for (int64_t chunk = 0; chunk < plan_.Chunks; ++chunk) {
        const TChunkResult& result = results_[size_t(chunk)];
        if (!result.Done.load(std::memory_order_acquire)) continue;
        const int64_t begin = chunk * plan_.ChunkRecords;
        // The last chunk may be short: 1000 records in chunks of 300 make chunk 3 add only 100.
        AddTimesAbove(sum, result.Above, int32_t(std::min<int64_t>(plan_.ChunkRecords, plan_.RecordCount - begin)));
    }
    return CategoryCountsOf(sum);
}

int64_t TOpenPass::RecordsDone() const {
    int64_t done = 0;
    for (int64_t chunk = 0; chunk < plan_.Chunks; ++chunk)
        if (results_[size_t(chunk)].Done.load(std::memory_order_acquire))
            done += std::min<int64_t>(plan_.ChunkRecords, plan_.RecordCount - chunk * plan_.ChunkRecords);
    return done;
}

// Counts the columns ready from the left without a gap: a chunk finished beyond an undone one has
// to wait. finishedPrefix_ is kept between calls, so chunks already passed are not looked at
// again.
int32_t TOpenPass::FinishedColumns() {
    while (finishedPrefix_ < plan_.Chunks && results_[size_t(finishedPrefix_)].Done.load(std::memory_order_acquire))
        ++finishedPrefix_;
    // Two finished chunks of 300 records with groups of 100 give 6 columns; without a strip,
    // Columns is 0 and so is the result.
    const int64_t records = std::min<int64_t>(finishedPrefix_ * plan_.ChunkRecords, plan_.RecordCount);
    return int32_t(std::min<int64_t>(plan_.Columns, ChunkCountOf(records, plan_.GroupSize)));
}
