#pragma once
// The files made from a log, byte for byte the same in zelkstat and the
// viewer: the surface picture, the customer's report and the slow-block list.
// Each runs in steps; progress(step, steps) is called before each one and
// may throw to stop the work (the viewer's cancel). A caller's own progress(-1, 0)
// only looks for that stop.
#include <cstdint>
#include <functional>
#include <string>

#include "surface_map.h"
#include "text_out.h"
#include "zelk_log.h"

using TStepProgress = std::function<void(int step, int steps)>;

// The plan of a picture width x height cells (height 0: at most square);
// false with a Russian reason when a side or the cell count is out of range.
bool PlanCheckedMap(int32_t records, int32_t width, int32_t height, TMapPlan& plan, std::string& reason);

// The PNG file image of the whole log in scheme's categories; the passes
// over the records run on threads threads, the bytes are the same for any.
std::string SurfaceMapPng(const TLog& log, const TMapPlan& plan, const TCategoryScheme& scheme, int threads,
                          const TStepProgress& progress = {});

// The self-contained HTML report with a picture of plan's size.
std::string ReportHtml(const TLog& log, const TMapPlan& plan, const TCategoryScheme& scheme, int threads,
                       const TStepProgress& progress = {});

enum class TSlowFormat { Text, Csv, Json, BadBlocks };

struct TSlowListOptions {
    int64_t Over = 0;  // microseconds: blocks slower than this
    int32_t Gap = 1;
    TSlowFormat Format = TSlowFormat::Text;
    uint32_t SectorSize = 512, FsBlockSize = 4096;  // powers of two, for BadBlocks
    int Threads = 1;                                // of the pass over the records
};

// A sector or filesystem block size: a power of two from 256 to 65536.
bool ParseBlockSizeText(const std::string& text, uint32_t& bytes);

// The slow list as `zelkstat slow` prints it. Raises the tool's Exception
// for a bad-block list of a log whose step is beyond any scan's block.
void WriteSlowList(const TLog& log, const TSlowListOptions& options, TTextOut& out, const TStepProgress& progress = {});
