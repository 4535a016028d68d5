/*
 * Turns a log into a PNG picture, an HTML report or a slow-block list, leaving the analysis and
 * formatting to other modules and keeping the order of the stages here. Progress is called between
 * stages, and an exception from it passes straight through, so a stop leaves the later stages
 * undone. List output goes directly to the caller's writer, so lines written before a stop are not
 * taken back.
 */
#include "log_exports.h"

#include <memory>

#include "command_output.h"
#include "errors.h"
#include "html_report.h"
#include "report_figures.h"

namespace {

constexpr int64_t MaxBadBlockStep = 65536;  // sectors: 32 MiB of 512-byte sectors

void Step(const TStepProgress& progress, int step, int steps) {
    if (progress) progress(step, steps);
}

// The list's lines; the step moves with each hundredth of the intervals.
void WriteBadBlocks(const std::vector<TBlockInterval>& intervals, TTextOut& out, const TStepProgress& progress) {
    int shown = 0;
    for (size_t i = 0; i < intervals.size(); ++i) {
        // Four intervals give 0, 25, 50 and 75, reported as steps 26, 51 and 76 of 101; the 0 is
        // not above shown, and step 1 was already reported by the caller. An empty list never
        // reaches the division.
        const int percent = int(i * 100 / intervals.size());
        if (percent > shown) Step(progress, 1 + (shown = percent), 101);
        // Last is included: 5 to 7 writes three lines. The test for the end comes after the write
        // and before the increment, so a Last at the top of the range does not wrap round; First
        // must not lie beyond Last.
        for (uint64_t block = intervals[i].First;; ++block) {
            out.Write(std::to_string(block) + "\n");
            if (block == intervals[i].Last) break;
        }
    }
}

void WriteBadBlockList(const TLog& log, const TSlowListOptions& options, TTextOut& out,
                       const TStepProgress& progress) {
    const TLbaStep step = FindLbaStep(log.Records, log.Count);
    // A scanned block covers step sectors: a step beyond any scan tool's
    // block would list billions of filesystem blocks for a single record.
    if (step.Known && step.Step > MaxBadBlockStep)
        throw Exception("Шаг LBA " + std::to_string(step.Step) + " в логе \"" + log.Path + "\" больше " +
                        std::to_string(MaxBadBlockStep) + " секторов: такой лог не даёт списка плохих блоков");
    const std::vector<TBlockInterval> intervals =
        BadFilesystemBlocks(log.Records, log.Count, options.Over, step, options.SectorSize, options.FsBlockSize);
    Step(progress, 1, 101);
    WriteBadBlocks(intervals, out, progress);
}

}  // namespace

bool PlanCheckedMap(int32_t records, int32_t width, int32_t height, TMapPlan& plan, std::string& reason) {
    if (width < 1 || width > MaxMapSide) {
        reason = "Ширина --width должна быть от 1 до " + std::to_string(MaxMapSide);
        return false;
    }
    // Zero is let through because it asks PlanMap to choose the height; the message gives the
    // range for a height that is stated.
    if (height < 0 || height > MaxMapSide) {
        reason = "Высота --height должна быть от 1 до " + std::to_string(MaxMapSide);
        return false;
    }
    plan = PlanMap(records, width, height);
    // The planned sides are checked, not the requested ones, and the product is taken in 64 bits
    // so that it cannot overflow 32. By now plan is overwritten, so a caller must not use it after
    // false.
    if (int64_t(plan.Width) * plan.Height > MaxMapCells) {
        reason = "Картинка больше " + std::to_string(MaxMapCells) + " клеток";
        return false;
    }
    return true;
}

std::string SurfaceMapPng(const TLog& log, const TMapPlan& plan, const TCategoryScheme& scheme, int threads,
                          const TStepProgress& progress) {
    Step(progress, 0, 2);
    std::string png = MapPng(log.Records, log.Count, plan, scheme.Bounds, scheme.Colors, threads);
    Step(progress, 1, 2);  // the picture is made and encoded in one pass: what is left is writing it
    return png;
}

std::string ReportHtml(const TLog& log, const TMapPlan& plan, const TCategoryScheme& scheme, int threads,
                       const TStepProgress& progress) {
    constexpr int steps = 5;
    Step(progress, 0, steps);
    TReportFigurePlan figurePlan;
    figurePlan.Map = plan;
    figurePlan.Bounds = scheme.Bounds;
    figurePlan.Colors = scheme.Colors;
    // Slow here means outside the fastest category.
    figurePlan.SlowOver = scheme.Bounds[0];
    figurePlan.SlowestLimit = 20;
    // The pass's counters go before the page is written, which then takes their memory.
    auto pass = std::make_unique<TReportPass>(log.Records, log.Count, figurePlan, threads);
    Step(progress, 1, steps);
    pass->Run();
    Step(progress, 2, steps);
    // The figures have to stand on their own, since the pass is destroyed right after they are
    // taken.
    TReportFigures figures = pass->Figures();
    pass.reset();
    Step(progress, 3, steps);
    TReportInput input;
    input.Log = &log;
    // The input only points at the log and at this summary, so figures must stay alive until the
    // page is built; the picture, ranges and zones are moved out of it instead.
    input.Summary = &figures.Summary;
    input.MapPng = std::move(figures.MapPng);
    input.Colors = scheme.Colors;
    input.MapWidth = plan.Width;
    input.MapHeight = plan.Height;
    input.SlowOver = figurePlan.SlowOver;
    input.SlowestRanges = std::move(figures.SlowestRanges);
    input.Zones = std::move(figures.Zones);
    Step(progress, 4, steps);
    return BuildHtmlReport(input);
}

bool ParseBlockSizeText(const std::string& text, uint32_t& bytes) {
    // Digits only, so signs and spaces are refused, and at most six of them, so stoll can neither
    // throw nor overflow. Leading zeros count towards the six.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int64_t value = std::stoll(text);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
    // 992 and is refused. bytes is left untouched on failure.
    if (value < 256 || value > 65536 || (value & (value - 1)) != 0) return false;
    bytes = uint32_t(value);
    return true;
}

void WriteSlowList(const TLog& log, const TSlowListOptions& options, TTextOut& out, const TStepProgress& progress) {
    // This format works from the records and the step, without the slow scan, so Gap and Threads
    // have no effect on it. It also counts 101 steps rather than 2.
    if (options.Format == TSlowFormat::BadBlocks) {
        Step(progress, 0, 101);
        WriteBadBlockList(log, options, out, progress);
        return;
    }
    Step(progress, 0, 2);
    const TSlowScan scan = ScanSlowBlocks(log.Records, log.Count, options.Over, options.Gap, options.Threads);
    Step(progress, 1, 2);
    switch (options.Format) {
        case TSlowFormat::Csv: WriteSlowCsv(scan, options.Threads, out); break;
        case TSlowFormat::Json: WriteSlowJson(log, scan, options.Over, options.Gap, options.Threads, out); break;
        default: WriteSlowText(log, scan, options.Over, options.Gap, options.Threads, out); break;
    }
}
