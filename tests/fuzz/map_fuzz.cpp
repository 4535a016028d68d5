// The surface picture of `zelkstat map`: a plan for any sizes is refused
// exactly when a side or the cell count is out of range, and otherwise
// covers every record without a row that no group reaches; the cells on 1
// to 4 threads are each the category of its group's slowest block (from
// 0), black past the last group, or with a height given every cell that of
// its share of the records spread over the picture; the PNG decodes to the planned size in the
// colours given. Any pixels given to the PNG writer decode back as they were.
//
// Input, through FuzzedDataProvider: sizes to plan without drawing, the
// colours, the bounds, the picture's sizes, the threads, a small picture's
// pixels, the records' offset, then the log's runs.
#include "fuzz_logs.h"
#include "fuzz_png.h"
#include "log_exports.h"
#include "png_writer.h"
#include "strip_columns.h"
#include "surface_map.h"

namespace {

constexpr int32_t MapChunkRecords = 1 << 17;  // a chunk of MapCells' pass is whole groups of about this many
constexpr int32_t MaxRecords = MapChunkRecords + 2048;

void CheckPlan(int32_t records, int32_t width, int32_t height) {
    TMapPlan plan;
    std::string reason;
    const bool planned = PlanCheckedMap(records, width, height, plan, reason);
    const bool sidesFit = width >= 1 && width <= MaxMapSide && height >= 0 && height <= MaxMapSide;
    if (!sidesFit) {
        CHECK(!planned && !reason.empty());
        return;
    }
    if (!planned) {
        const TMapPlan unchecked = PlanMap(records, width, height);
        CHECK(int64_t(unchecked.Width) * unchecked.Height > MaxMapCells && !reason.empty());
        return;
    }
    CHECK(plan.Width == width && plan.GroupRecords >= 1 && plan.Height >= 1);
    CHECK(int64_t(plan.Width) * plan.Height <= MaxMapCells);
    const int64_t shown = int64_t(plan.Width) * plan.Height * plan.GroupRecords;
    CHECK(shown >= records);
    if (height > 0) {
        CHECK(plan.Height == height);
    } else {
        CHECK(plan.Height <= plan.Width);
        CHECK(int64_t(plan.Width) * (plan.Height - 1) * plan.GroupRecords < std::max(records, 1));
    }
}

uint8_t SlowestOf(const TScanRecord* records, int64_t begin, int64_t end, const TCategoryBounds& bounds) {
    int64_t slowest = 0;
    for (int64_t i = begin; i < end; ++i) slowest = std::max<int64_t>(slowest, int64_t(records[i].Time));
    return uint8_t(ClassifyTime(slowest, bounds));
}

// Cell by cell in one thread: cell c the records from c * R / C up to
// (c + 1) * R / C, or the first of them alone.
std::vector<uint8_t> PlainSpreadCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                                      const TCategoryBounds& bounds) {
    const int64_t cells = int64_t(plan.Width) * plan.Height;
    std::vector<uint8_t> shown(size_t(cells), NoGroup);
    for (int64_t cell = 0; cell < cells && count > 0; ++cell) {
        const int64_t first = cell * count / cells, end = (cell + 1) * count / cells;
        shown[size_t(cell)] = SlowestOf(records, first, end > first ? end : first + 1, bounds);
    }
    return shown;
}

std::vector<uint8_t> PlainCells(const TScanRecord* records, int32_t count, const TMapPlan& plan,
                                const TCategoryBounds& bounds) {
    if (plan.Spread) return PlainSpreadCells(records, count, plan, bounds);
    std::vector<uint8_t> cells(size_t(int64_t(plan.Width) * plan.Height), NoGroup);
    for (int64_t begin = 0, cell = 0; begin < count; begin += plan.GroupRecords, ++cell) {
        int64_t slowest = 0;
        for (int64_t i = begin; i < std::min<int64_t>(count, begin + plan.GroupRecords); ++i)
            slowest = std::max<int64_t>(slowest, int64_t(records[i].Time));
        cells[size_t(cell)] = uint8_t(ClassifyTime(slowest, bounds));
    }
    return cells;
}

void CheckPicture(const std::string& png, const std::vector<uint8_t>& cells, const TMapPlan& plan,
                  const TCategoryColors& colors) {
    const fuzz::TDecoded decoded = fuzz::DecodePng(png);
    CHECK(decoded.Width == plan.Width && decoded.Height == plan.Height);
    for (size_t i = 0; i < cells.size(); ++i) {
        const uint32_t color = cells[i] == NoGroup ? 0 : colors[cells[i]];
        CHECK(decoded.Rgb[3 * i] == uint8_t(color) && decoded.Rgb[3 * i + 1] == uint8_t(color >> 8) &&
              decoded.Rgb[3 * i + 2] == uint8_t(color >> 16));
    }
}

// Any pixels, as the writer is given them, read back the same.
void CheckWriter(const std::vector<uint8_t>& rgb, int width) {
    const int height = int(rgb.size() / 3 / size_t(width));
    if (height == 0) return;
    const fuzz::TDecoded decoded = fuzz::DecodePng(EncodePngRgb(rgb.data(), width, height, 2));
    CHECK(decoded.Width == width && decoded.Height == height);
    CHECK(std::equal(decoded.Rgb.begin(), decoded.Rgb.end(), rgb.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    CheckPlan(input.ConsumeIntegralInRange<int32_t>(1, INT32_MAX), input.ConsumeIntegralInRange<int32_t>(-1, MaxMapSide + 1),
              input.ConsumeIntegralInRange<int32_t>(-1, MaxMapSide + 1));
    TCategoryScheme scheme;
    for (uint32_t& color : scheme.Colors) color = input.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
    scheme.Bounds = fuzz::ReadBounds(input);
    const int32_t width = input.ConsumeIntegralInRange<int32_t>(1, input.ConsumeBool() ? 64 : 1024);
    const int32_t height = input.ConsumeIntegralInRange<int32_t>(0, 64);
    const int threads = input.ConsumeIntegralInRange<int>(2, 4);
    const int pixelWidth = input.ConsumeIntegralInRange<int>(1, 16);
    CheckWriter(input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 16 * 16 * 3)), pixelWidth);
    const unsigned shift = input.ConsumeIntegral<uint8_t>();
    const fuzz::TTimes times(scheme.Bounds);
    const fuzz::TRecordBuffer log(fuzz::ReadLog(input, times, {1, 7, 64, MapChunkRecords}, MaxRecords), shift);
    CheckPlan(log.Count(), width, height);

    TMapPlan plan;
    std::string reason;
    CHECK(PlanCheckedMap(log.Count(), width, height, plan, reason));
    const std::vector<uint8_t> cells = MapCells(log.Records(), log.Count(), plan, scheme.Bounds, 1);
    CHECK(cells == PlainCells(log.Records(), log.Count(), plan, scheme.Bounds));
    CHECK(MapCells(log.Records(), log.Count(), plan, scheme.Bounds, threads) == cells);

    TLog file;
    file.Path = "карта.bin";
    file.Records = log.Records();
    file.Count = log.Count();
    std::vector<int> steps;
    const std::string png =
        SurfaceMapPng(file, plan, scheme, threads, [&](int step, int of) { steps.push_back(step * 10 + of); });
    CHECK(png == EncodeMapPng(cells, plan, scheme.Colors, 1));
    CHECK((steps == std::vector<int>{2, 12}));
    CheckPicture(png, cells, plan, scheme.Colors);
    return 0;
}
