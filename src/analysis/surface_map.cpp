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
        plan.Spread = true;
        return plan;
    }
    plan.GroupRecords = StripGroupSize(records, width * width);
    const int64_t rowRecords = int64_t(width) * plan.GroupRecords;
    plan.Height = int32_t((std::max<int64_t>(records, 1) + rowRecords - 1) / rowRecords);
    return plan;
}

namespace {

// Each cell of a filled picture from its own records; a chunk is cells of about 2^17 records.
std::vector<uint8_t> SpreadCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                                 const TCategoryBounds& bounds, int threads) {
    const int64_t cells = int64_t(plan.Width) * plan.Height;
    std::vector<uint8_t> map(size_t(cells), NoGroup);
    if (count == 0) return map;
    const int64_t chunkCells = std::max<int64_t>(1, ((int64_t(1) << 17) * cells) / count);
    TPassControl control;
    RunChunks(cells, chunkCells, threads, control, [&](int64_t, int64_t first, int64_t end) {
        for (int64_t cell = first; cell < end; ++cell) {
            const int64_t begin = cell * count / cells;
            const int64_t after = std::max(begin + 1, (cell + 1) * count / cells);
            map[size_t(cell)] = uint8_t(ClassifyTime(SlowestTime(records + begin, records + after), bounds));
        }
    });
    return map;
}

}  // namespace

std::vector<uint8_t> MapCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                              const TCategoryBounds& bounds, int threads) {
    if (plan.Spread) return SpreadCells(records, count, plan, bounds, threads);
    const int64_t cells = int64_t(plan.Width) * plan.Height;
    std::vector<uint8_t> map(size_t(cells), NoGroup);
    const int64_t covered = std::min<int64_t>(count, cells * plan.GroupRecords);
    // Groups are classified each on its own: a chunk is whole groups of about 2^17 records.
    const int64_t groups = (covered + plan.GroupRecords - 1) / plan.GroupRecords;
    const int64_t chunkGroups = std::max<int64_t>(1, (int64_t(1) << 17) / plan.GroupRecords);
    TPassControl control;
    RunChunks(groups, chunkGroups, threads, control, [&](int64_t, int64_t first, int64_t end) {
        const int64_t begin = first * plan.GroupRecords;
        const int64_t size = std::min(covered, end * plan.GroupRecords) - begin;
        ClassifyGroups(records + begin, int32_t(size), int32_t(plan.GroupRecords), bounds, map.data() + first);
    });
    return map;
}

std::string EncodeMapPng(const std::vector<uint8_t>& cells, const TMapPlan& plan, const TCategoryColors& colors,
                         int threads) {
    return EncodePngRows(plan.Width, plan.Height, threads, [&](int32_t y, uint8_t* rgb) {
        const uint8_t* row = cells.data() + size_t(y) * size_t(plan.Width);
        for (int32_t x = 0; x < plan.Width; ++x, rgb += 3) {
            const uint32_t color = row[x] == NoGroup ? 0 : colors[row[x]];
            rgb[0] = uint8_t(color);
            rgb[1] = uint8_t(color >> 8);
            rgb[2] = uint8_t(color >> 16);
        }
    });
}
