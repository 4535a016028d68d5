/*
 * Turns a log's records into a picture whose cells are coloured by the category of the records
 * they cover. PlanMap fixes the size and how records fall into cells, TCellChunks classifies runs
 * of cells into one byte each, and MapRows turns those bytes into pixels for the PNG encoder.
 * MapCells and MapPng run the pass themselves, while TMapPass lets a caller drive it by record
 * ranges. Chunks share the byte map without locks because each writes its own cells; a piece may
 * be encoded only once its rows are classified.
 */
#include "surface_map.h"

#include <algorithm>

#include "parallel_chunks.h"
#include "png_writer.h"
#include "strip_columns.h"

TMapPlan PlanMap(int32_t records, int32_t width, int32_t height) {
    // Sides up to MaxMapSide: width x width and width x height fit int32.
    TMapPlan plan;
    plan.Width = width;
    if (height > 0) {
        plan.Height = height;
        plan.GroupRecords = StripGroupSize(records, width * height);
        // With a given height the records are shared out over all the cells in proportion, so
        // TCellChunks does not use GroupRecords for such a plan.
        plan.Spread = true;
        return plan;
    }
    plan.GroupRecords = StripGroupSize(records, width * width);
    const int64_t rowRecords = int64_t(width) * plan.GroupRecords;
    // Rounded up to keep a partly filled last row: 1000 records in rows of 300 give 4 rows. An
    // empty log counts as one record and still gets a row.
    plan.Height = int32_t((std::max<int64_t>(records, 1) + rowRecords - 1) / rowRecords);
    return plan;
}

namespace {

// The cells a pass classifies, chunk by chunk, each chunk a run of cells of
// about 2^17 records: whole groups, or the cells of a filled picture each
// from its own records.
class TCellChunks {
public:
    TCellChunks(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
                uint8_t* map)
        : records_(records), count_(count), plan_(plan), bounds_(bounds), map_(map) {
        const int64_t cells = int64_t(plan.Width) * plan.Height;
        if (plan.Spread) {
            classified_ = count > 0 ? cells : 0;
            // 2^27 records over 2^20 cells are 128 records a cell, so a chunk takes 1024 cells.
            // With far more records than that per cell the quotient falls to 0, hence the minimum
            // of 1.
            perChunk_ = std::max<int64_t>(1, ((int64_t(1) << 17) * cells) / std::max(count, 1));
        } else {
            // Records beyond the last cell of the plan stay off the map; a last group that is only
            // partly filled still counts as a cell.
            covered_ = std::min<int64_t>(count, cells * plan.GroupRecords);
            classified_ = (covered_ + plan.GroupRecords - 1) / plan.GroupRecords;
            perChunk_ = std::max<int64_t>(1, (int64_t(1) << 17) / plan.GroupRecords);
        }
    }

    int64_t Count() const { return ChunkCountOf(classified_, perChunk_); }
    // The chunks that classify every cell before cell end.
    int64_t Before(int64_t end) const { return ChunkCountOf(std::min(end, classified_), perChunk_); }

    void Classify(int64_t chunk) const {
        const int64_t first = chunk * perChunk_;
        ClassifyCells(first, std::min(classified_, first + perChunk_));
    }

    // Cells whose first record lies in [begin, end).
    void ClassifyRecords(int64_t begin, int64_t end) const {
        // A cell belongs to the range that holds its first record, even if its other records lie
        // past end. Rounding both bounds up makes adjacent ranges meet without a gap or a shared
        // cell: 10 records in 4 spread cells begin at 0, 2, 5 and 7, so [0, 5) takes cells 0 and
        // 1, and [5, 10) takes 2 and 3.
        int64_t first, after;
        if (plan_.Spread) {
            // Cell c begins at record c * count / cells.
            const int64_t cells = int64_t(plan_.Width) * plan_.Height;
            first = (begin * cells + count_ - 1) / count_;
            after = (end * cells + count_ - 1) / count_;
        } else {
            first = (begin + plan_.GroupRecords - 1) / plan_.GroupRecords;
            after = (end + plan_.GroupRecords - 1) / plan_.GroupRecords;
        }
        ClassifyCells(std::min(first, classified_), std::min(after, classified_));
    }

    // The records whose chunks of ClassifyRecords classify every cell before cell end.
    int64_t RecordsBefore(int64_t end) const {
        // The last cell's first record decides, since the range holding it classifies the whole
        // cell: for the first 3 of 4 spread cells over 10 records that is record 5, so the result
        // is 6. Cells past classified_ need no waiting.
        const int64_t last = std::min(end, classified_) - 1;
        if (last < 0) return 0;
        if (plan_.Spread) return last * count_ / (int64_t(plan_.Width) * plan_.Height) + 1;
        return last * plan_.GroupRecords + 1;
    }

private:
    void ClassifyCells(int64_t first, int64_t end) const {
        if (first >= end) return;
        if (plan_.Spread) {
            const int64_t cells = int64_t(plan_.Width) * plan_.Height;
            for (int64_t cell = first; cell < end; ++cell) {
                const int64_t begin = cell * count_ / cells;
                // With fewer records than cells, neighbours begin at the same record, and each
                // must still look at one: 2 records in 4 cells give begins 0, 0, 1, 1.
                const int64_t after = std::max(begin + 1, (cell + 1) * count_ / cells);
                map_[cell] = uint8_t(ClassifyTime(SlowestTime(records_ + begin, records_ + after), bounds_));
            }
            return;
        }
        const int64_t begin = first * plan_.GroupRecords;
        // The last group may be short, so the size is cut at covered_ to keep from reading past
        // the records.
        const int64_t size = std::min(covered_, end * plan_.GroupRecords) - begin;
        ClassifyGroups(records_ + begin, int32_t(size), int32_t(plan_.GroupRecords), bounds_, map_ + first);
    }

    const TScanRecord* records_;
    int32_t count_;
    const TMapPlan& plan_;
    const TCategoryBounds& bounds_;
    uint8_t* map_;
    int64_t covered_ = 0;     // the records in groups
    int64_t classified_ = 0;  // the cells from the first that the chunks classify; the rest stay NoGroup
    int64_t perChunk_ = 1;
};

// Row y of the picture of cells in the colours.
TPngRow MapRows(const std::vector<uint8_t>& cells, const TMapPlan& plan, const TCategoryColors& colors) {
    // The row function keeps references only, so cells, plan and colors must outlive it.
    return [&cells, &plan, &colors](int32_t y, uint8_t* rgb) {
        const uint8_t* row = cells.data() + size_t(y) * size_t(plan.Width);
        for (int32_t x = 0; x < plan.Width; ++x, rgb += 3) {
            // Cells without records come out black; the other colours hold red in the lowest byte.
            const uint32_t color = row[x] == NoGroup ? 0 : colors[row[x]];
            rgb[0] = uint8_t(color);
            rgb[1] = uint8_t(color >> 8);
            rgb[2] = uint8_t(color >> 16);
        }
    };
}

}  // namespace

std::vector<uint8_t> MapCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                              const TCategoryBounds& bounds, int threads) {
    std::vector<uint8_t> map(size_t(int64_t(plan.Width) * plan.Height), NoGroup);
    const TCellChunks chunks(records, count, plan, bounds, map.data());
    TPassControl control;
    RunChunks(chunks.Count(), 1, threads, control, [&](int64_t chunk, int64_t, int64_t) { chunks.Classify(chunk); });
    return map;
}

std::string EncodeMapPng(const std::vector<uint8_t>& cells, const TMapPlan& plan, const TCategoryColors& colors,
                         int threads) {
    return EncodePngRows(plan.Width, plan.Height, threads, MapRows(cells, plan, colors));
}

std::string MapPng(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
                   const TCategoryColors& colors, int threads) {
    std::vector<uint8_t> map(size_t(int64_t(plan.Width) * plan.Height), NoGroup);
    const TCellChunks chunks(records, count, plan, bounds, map.data());
    TPngPieces png(plan.Width, plan.Height, threads);
    const TPngRow rows = MapRows(map, plan, colors);
    TPassControl control;
    // Classifying and encoding overlap: the first callback tells how many chunks must be done
    // before a piece has all its rows.
    RunChunksThenPieces(
        chunks.Count(), png.Count(),
        [&](int64_t piece) { return chunks.Before(int64_t(png.EndRow(piece)) * plan.Width); }, threads, control,
        [&](int, int64_t chunk) { chunks.Classify(chunk); },
        [&](int share, int64_t piece) { png.Encode(piece, share, rows); });
    return png.File();
}

struct TMapPass::TState {
    // The order of the members matters: Chunks and Rows refer to Map, Plan, Bounds and Colors,
    // which must be built first. They point into this very object, so it must not be copied or
    // moved.
    std::vector<uint8_t> Map;
    TMapPlan Plan;
    TCategoryBounds Bounds;
    TCategoryColors Colors;
    TCellChunks Chunks;
    TPngPieces Picture;
    TPngRow Rows;

    TState(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
           const TCategoryColors& colors, int shares)
        : Map(size_t(int64_t(plan.Width) * plan.Height), NoGroup), Plan(plan), Bounds(bounds), Colors(colors),
          Chunks(records, count, Plan, Bounds, Map.data()), Picture(plan.Width, plan.Height, shares),
          Rows(MapRows(Map, Plan, Colors)) {}
};

TMapPass::TMapPass(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
                   const TCategoryColors& colors, int shares)
    : state_(new TState(records, count, plan, bounds, colors, shares)) {}

TMapPass::~TMapPass() = default;

// Calls may run at once on ranges that do not overlap, as each cell has one first record.
void TMapPass::Chunk(int32_t begin, int32_t end) const { state_->Chunks.ClassifyRecords(begin, end); }

int64_t TMapPass::Pieces() const { return state_->Picture.Count(); }

// Every range holding a record below this number must have gone through Chunk before Encode of the
// piece.
int64_t TMapPass::RecordsFor(int64_t piece) const {
    return state_->Chunks.RecordsBefore(int64_t(state_->Picture.EndRow(piece)) * state_->Plan.Width);
}

void TMapPass::Encode(int64_t piece, int share) { state_->Picture.Encode(piece, share, state_->Rows); }

std::string TMapPass::Png() const { return state_->Picture.File(); }
