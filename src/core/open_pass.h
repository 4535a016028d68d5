#pragma once
// The pass over an opened log that fills the panel and the strip: the
// category counts and the strip's columns in one look at each record, on
// several threads, readable while it runs. Platform-neutral: where the
// records come from is the caller's reader, which may copy them from a file.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "categories.h"
#include "parallel_chunks.h"
#include "scan_record.h"
#include "strip_columns.h"

// How a log of recordCount records is cut: strip groups as StripGroupSize
// gives them for stripWidth, chunks of whole groups and at least
// minChunkRecords records, so that every group's slowest record is found by
// one chunk.
struct TOpenPassPlan {
    int32_t RecordCount = 0;
    int32_t GroupSize = 1;
    int32_t Columns = 0;  // groups, at most stripWidth
    int64_t ChunkRecords = 1;
    int64_t Chunks = 0;
};
TOpenPassPlan PlanOpenPass(int32_t recordCount, int32_t stripWidth, int64_t minChunkRecords);

// The records of a chunk are read in pieces of PassPieceRecords at first,
// so that a cancel is seen after one short read also on a slow medium; a
// thread whose reads come back at once doubles its pieces up to
// PassLargestPieceRecords, so that a fast medium is asked few times (each
// read has a cost of its own under Wine). They are counted in steps of
// PassPieceRecords, which the caches hold for the second look.
constexpr int32_t PassPieceRecords = 4096;
constexpr int32_t PassLargestPieceRecords = 65536;

// Returns count records from index begin on: either a pointer into memory
// or buffer (room for count records) after filling it. Raises on a read
// that failed; the pass then stops and Run rethrows it.
using TRecordReader = std::function<const TScanRecord*(int64_t begin, int32_t count, TScanRecord* buffer)>;

class TOpenPass {
public:
    // The categories by tally's rising bounds (taken now, so a later change
    // of the program's bounds does not reach a pass already running). The
    // pass looks at control's cancel flag when given one (the owner of the
    // thread that runs it), else at its own.
    TOpenPass(const TOpenPassPlan& plan, const TCategoryTally& tally, TPassControl* control = nullptr);

    // Runs every chunk on threads threads; returns when all are done or the
    // pass was cancelled. Progress may be read from any thread meanwhile.
    void Run(const TRecordReader& read, int threads);
    TPassControl& Control() { return control_; }
    const TOpenPassPlan& Plan() const { return plan_; }

    // Progress, for one reader thread at a time: the counts of the chunks
    // done so far, and how many leading columns are final (those of the
    // finished prefix of chunks), their slowest categories in Columns() and
    // their records per category in StripColumns().
    TCategoryCounts Counts() const;
    int64_t RecordsDone() const;
    int32_t FinishedColumns();
    const uint8_t* Columns() const { return columns_.data(); }
    const TStripColumn* StripColumns() const { return stripColumns_.data(); }
    bool Done() const { return chunksDone_.load(std::memory_order_acquire) == plan_.Chunks; }

private:
    struct TChunkResult {
        uint64_t Above[CategoryCount - 1] = {};
        std::atomic<bool> Done{false};
    };
    // A thread's piece size and buffer.
    struct TThreadPieces {
        std::vector<TScanRecord> Buffer;
        int32_t Records = PassPieceRecords;
    };
    void RunChunk(const TRecordReader& read, TThreadPieces& pieces, int64_t chunk, int64_t begin, int64_t end);
    // A group's column from its counts above the bounds, which then go to its
    // chunk's and start again from zero.
    void FinishGroup(TChunkResult& result, int64_t group, uint64_t (&above)[CategoryCount - 1], uint32_t records);

    TOpenPassPlan plan_;
    TCategoryTally tally_;  // the bounds; its counts stay zero
    TPassControl ownControl_;
    TPassControl& control_;  // ownControl_ or the owner's
    std::unique_ptr<TChunkResult[]> results_;
    std::vector<uint8_t> columns_;
    std::vector<TStripColumn> stripColumns_;  // each written by the one chunk that holds its group
    std::atomic<int64_t> chunksDone_{0};
    int64_t finishedPrefix_ = 0;  // chunks, for FinishedColumns
};
