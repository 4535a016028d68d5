/*
 * Draws a log as a grid of cells: PlanMap chooses how many consecutive records share a cell,
 * MapCells gives each group the category of its slowest record, and EncodeMapPng turns categories
 * into pixels. Both later steps need the same plan, since it fixes the cell count and the
 * picture's sides.
 */
#include "surface_map.h"

#include <algorithm>

#include "png_writer.h"

TMapPlan PlanMap(int32_t records, int32_t width, int32_t height) {
    TMapPlan plan;
    plan.Width = width;
    const int64_t n = std::max<int32_t>(records, 1);
    if (height > 0) {
        plan.Height = height;
        plan.GroupRecords = std::max<int64_t>(1, (n + int64_t(width) * height - 1) / (int64_t(width) * height));
        return plan;
    }
    // With no height given, groups are sized to fit a square, then the height shrinks to the rows
    // used: 3,000,000 records at width 1024 give groups of 3, rows of 3072 records and height 977.
    const int64_t square = int64_t(width) * width;
    plan.GroupRecords = std::max<int64_t>(1, (n + square - 1) / square);
    const int64_t rowRecords = int64_t(width) * plan.GroupRecords;
    plan.Height = int32_t((n + rowRecords - 1) / rowRecords);
    return plan;
}

std::vector<uint8_t> MapCells(const TScanRecord* records, int32_t count, const TMapPlan& plan) {
    const int64_t cells = int64_t(plan.Width) * plan.Height;
    // Cells past the last group keep NoGroup, which the PNG shows as black.
    std::vector<uint8_t> map(size_t(cells), NoGroup);
    int64_t cell = 0;
    for (int64_t begin = 0; begin < count && cell < cells; begin += plan.GroupRecords, ++cell) {
        const int64_t end = std::min<int64_t>(count, begin + plan.GroupRecords);
        int64_t slowest = 0;  // the strip's rule: times of 0 and below count as 0
        // By value: std::max takes references, and a record's fields may lie at any alignment.
        for (int64_t i = begin; i < end; ++i) slowest = std::max<int64_t>(slowest, int64_t{records[i].Time});
        map[size_t(cell)] = uint8_t(ClassifyTime(slowest));
    }
    return map;
}

std::string EncodeMapPng(const std::vector<uint8_t>& cells, const TMapPlan& plan, const TCategoryColors& colors) {
    std::vector<uint8_t> rgb(cells.size() * 3, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == NoGroup) continue;
        const uint32_t color = colors[cells[i]];
        // A colour holds red in its low byte.
        rgb[3 * i] = uint8_t(color);
        rgb[3 * i + 1] = uint8_t(color >> 8);
        rgb[3 * i + 2] = uint8_t(color >> 16);
    }
    return EncodePngRgb(rgb.data(), plan.Width, plan.Height);
}
