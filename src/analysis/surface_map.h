#pragma once
// The whole log as one picture: the records in order fill Width x Height
// cells row by row, GroupRecords to a cell, each cell in the category of its
// group's slowest block by the overview strip's rule (running maximum from
// 0, the same grouping as the strip's); black where no group lands. A
// picture of a given height is filled instead: the records are spread over
// all its cells, cell i taking records [i * R / C, (i + 1) * R / C) (and
// record i * R / C alone where that is empty, in a log of fewer records
// than cells), so no cell is black, which in a difference means "only in
// one log".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "categories.h"
#include "scan_record.h"

constexpr int32_t DefaultMapWidth = 1024;
constexpr int32_t MaxMapSide = 16384;
constexpr int64_t MaxMapCells = int64_t(1) << 24;
constexpr uint8_t NoGroup = 0xFF;

struct TMapPlan {
    int32_t Width = 0, Height = 0;
    int64_t GroupRecords = 1;  // the largest group of a cell
    bool Spread = false;       // a given height: the records spread over every cell
};

// Height 0 picks the height of a picture at most square: a group holds about
// as many records as in a square picture, and rows no group reaches are left
// out. A height given is filled (Spread).
TMapPlan PlanMap(int32_t records, int32_t width, int32_t height);

// The category of the group of each cell, or NoGroup; on threads threads.
std::vector<uint8_t> MapCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                              const TCategoryBounds& bounds, int threads);

// The cells as an RGB PNG file image in the category colours (0x00BBGGRR),
// encoded on threads threads; the same bytes for any number of them.
std::string EncodeMapPng(const std::vector<uint8_t>& cells, const TMapPlan& plan, const TCategoryColors& colors,
                         int threads);

// EncodeMapPng of MapCells in one pass: each piece of rows is deflated as
// soon as its cells and those of the row above are classified, while the
// other threads go on through the records.
std::string MapPng(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
                   const TCategoryColors& colors, int threads);

// MapPng as one part of a pass that does other work on the same records:
// Chunk for every chunk [begin, end) of the log, in any order and on any
// threads, classifies the cells whose first record lies in it (a group may
// reach into the records after end). Piece p of the picture's Pieces can
// be encoded once the chunks of records [0, RecordsFor(p)) are done, on
// share's deflater (one thread at a time each); Png once all are.
class TMapPass {
public:
    TMapPass(const TScanRecord* records, int32_t count, const TMapPlan& plan, const TCategoryBounds& bounds,
             const TCategoryColors& colors, int shares);
    ~TMapPass();
    TMapPass(const TMapPass&) = delete;
    TMapPass& operator=(const TMapPass&) = delete;

    void Chunk(int32_t begin, int32_t end) const;
    int64_t Pieces() const;
    int64_t RecordsFor(int64_t piece) const;
    void Encode(int64_t piece, int share);
    std::string Png() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
