// The slow list over logs long enough to cross the pass's chunks: the ranges
// of the pass on 1 to 4 threads are those of the record-by-record merger,
// rise without overlap and hold every slow block once; the slowest ranges
// are the first of those by their order; the bad-block list covers every
// slow block's bytes; and `zelkstat slow`'s text, CSV and JSON are the
// plain tables of those ranges, the same bytes for any thread count.
//
// Input, through FuzzedDataProvider: the bounds, the threshold, the gap,
// the thread count, the block sizes, the records' offset, then the log's runs.
#include <nlohmann/json.hpp>

#include "block_scan.h"
#include "errors.h"
#include "fuzz_logs.h"
#include "lba_step.h"
#include "log_exports.h"
#include "slow_blocks.h"

namespace {

constexpr int32_t ChunkRecords = 128 * 1024;  // the pass's, in slow_blocks.cpp
constexpr int32_t MaxRecords = 2 * ChunkRecords + 2048;
constexpr size_t MaxCheckedRows = 3 << 14;  // beyond the pieces of rows the lists are written in
constexpr uint64_t MaxBadBlockLines = 20000;

std::vector<TSlowRange> PlainRanges(const TScanRecord* records, int32_t count, int64_t over, int32_t gap,
                                    const TLbaStep& step) {
    std::vector<TSlowRange> ranges;
    ForEachSlowRange(records, count, over, gap, [&](const TSlowRange& range) {
        ranges.push_back(range);
        ranges.back().EndLba = EndLbaOf(range.LastLba, step);
    });
    return ranges;
}

bool SameRange(const TSlowRange& a, const TSlowRange& b) {
    return a.FirstIndex == b.FirstIndex && a.LastIndex == b.LastIndex && a.FirstLba == b.FirstLba &&
           a.LastLba == b.LastLba && a.EndLba == b.EndLba && a.Slow == b.Slow && a.MaxTime == b.MaxTime;
}

template <class TList>
bool SameRanges(const TList& list, const std::vector<TSlowRange>& expected) {
    if (list.size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (!SameRange(list[i], expected[i])) return false;
    return true;
}

// What a slow list is, apart from how it was merged: rising ranges more than
// gap records apart, each from a slow block to a slow block, holding its slow
// blocks and their largest time; together every slow block once.
void CheckRangesHold(const TScanRecord* records, int32_t count, int64_t over, int32_t gap, const TSlowScan& scan) {
    int64_t slow = 0, listed = 0;
    for (int32_t i = 0; i < count; ++i) slow += records[i].Time > over;
    CHECK(scan.SlowBlocks == slow);
    for (size_t k = 0; k < scan.Ranges.size(); ++k) {
        const TSlowRange& r = scan.Ranges[k];
        CHECK(0 <= r.FirstIndex && r.FirstIndex <= r.LastIndex && r.LastIndex < count);
        if (k > 0) CHECK(int64_t(r.FirstIndex) - scan.Ranges[k - 1].LastIndex > gap);
        CHECK(records[r.FirstIndex].Time > over && records[r.LastIndex].Time > over);
        CHECK(r.FirstLba == records[r.FirstIndex].Lba && r.LastLba == records[r.LastIndex].Lba);
        int32_t inside = 0, lastSlow = r.FirstIndex;
        int64_t largest = INT64_MIN;
        for (int32_t i = r.FirstIndex; i <= r.LastIndex; ++i) {
            if (records[i].Time <= over) continue;
            CHECK(i - lastSlow <= gap);
            lastSlow = i;
            ++inside;
            largest = std::max<int64_t>(largest, int64_t(records[i].Time));
        }
        CHECK(r.Slow == inside && r.MaxTime == largest);
        listed += inside;
    }
    CHECK(listed == slow);
}

// The slowest first, ties in file order: the plain ranges of gap 1, sorted.
std::vector<TSlowRange> PlainSlowest(std::vector<TSlowRange> ranges, size_t limit) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TSlowRange& a, const TSlowRange& b) { return a.MaxTime > b.MaxTime; });
    ranges.resize(std::min(limit, ranges.size()));
    return ranges;
}

// Every slow block's bytes lie in one interval of filesystem blocks; the
// intervals rise, apart, with no two touching.
void CheckBadBlocks(const TScanRecord* records, int32_t count, int64_t over, const TLbaStep& step, uint32_t sector,
                    uint32_t fsBlock, const std::vector<TBlockInterval>& intervals) {
    for (size_t k = 0; k < intervals.size(); ++k) {
        CHECK(intervals[k].First <= intervals[k].Last);
        if (k > 0) CHECK(intervals[k].First > intervals[k - 1].Last + 1);
    }
    const uint64_t sectors = step.Known && step.Step > 0 ? uint64_t(step.Step) : 1;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t lba = records[i].Lba;
        if (records[i].Time <= over || lba < 0 || lba >= (int64_t(1) << 40) || sectors > (uint64_t(1) << 20)) continue;
        const uint64_t first = uint64_t(lba) * sector / fsBlock, last = ((uint64_t(lba) + sectors) * sector - 1) / fsBlock;
        const auto in = std::upper_bound(intervals.begin(), intervals.end(), first,
                                         [](uint64_t block, const TBlockInterval& b) { return block < b.First; });
        CHECK(in != intervals.begin() && (in - 1)->Last >= last);
    }
}

std::string SlowList(const TLog& log, TSlowListOptions options, TSlowFormat format, int threads) {
    options.Format = format;
    options.Threads = threads;
    fuzz::TCollected out;
    WriteSlowList(log, options, out.Out());
    return out.Text();
}

std::vector<std::vector<std::string>> RangeRows(const std::vector<TSlowRange>& ranges) {
    std::vector<std::vector<std::string>> rows;
    for (const TSlowRange& r : ranges)
        rows.push_back({fuzz::CellText(r.FirstLba, false), fuzz::CellText(r.EndLba, false),
                        fuzz::CellText(r.Blocks(), false), fuzz::CellText(r.Slow, false),
                        fuzz::CellText(r.MaxTime, true)});
    return rows;
}

// The text's lines after its two of the file and the counts.
std::string TableOf(const std::string& text) {
    const size_t first = text.find('\n');
    CHECK(first != std::string::npos);
    const size_t second = text.find('\n', first + 1);
    CHECK(second != std::string::npos);
    return text.substr(second + 1);
}

void CheckJson(const std::string& text, const TSlowScan& scan, const std::vector<TSlowRange>& ranges) {
    CHECK(!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1);
    const nlohmann::json json = nlohmann::json::parse(text);
    CHECK(json.at("slow_blocks").get<int64_t>() == scan.SlowBlocks);
    const nlohmann::json& list = json.at("ranges");
    CHECK(list.size() == ranges.size());
    for (size_t k = 0; k < ranges.size(); ++k) {
        const nlohmann::json& r = list[k];
        CHECK(r.at("first_lba").get<int64_t>() == ranges[k].FirstLba && r.at("end_lba").get<int64_t>() == ranges[k].EndLba);
        CHECK(r.at("blocks").get<int64_t>() == ranges[k].Blocks() && r.at("slow_blocks").get<int64_t>() == ranges[k].Slow);
        CHECK(r.at("first_index").get<int64_t>() == ranges[k].FirstIndex);
        CHECK(r.at("max_ms").get<double>() == MsNumber(ranges[k].MaxTime));
    }
}

void CheckLists(const TLog& log, const TSlowListOptions& options, int threads, const TSlowScan& scan,
                const std::vector<TSlowRange>& ranges) {
    if (ranges.size() > MaxCheckedRows) return;
    const std::string text = SlowList(log, options, TSlowFormat::Text, 1);
    CHECK(text == SlowList(log, options, TSlowFormat::Text, threads));
    if (!ranges.empty())
        CHECK(TableOf(text) ==
              fuzz::PlainTable({"Первый LBA", "Конец LBA", "Блоков", "Медленных", "Макс., мс"}, RangeRows(ranges)));
    const std::string csv = SlowList(log, options, TSlowFormat::Csv, threads);
    CHECK(csv == fuzz::PlainCsv("first_lba,end_lba,blocks,slow_blocks,max_ms\n", RangeRows(ranges)));
    const std::string json = SlowList(log, options, TSlowFormat::Json, threads);
    CHECK(json == SlowList(log, options, TSlowFormat::Json, 1));
    CheckJson(json, scan, ranges);
}

// The list of filesystem blocks, one a line, or the message for a step beyond any scan's block.
void CheckBadBlockList(const TLog& log, const TSlowListOptions& options, const TLbaStep& step,
                       const std::vector<TBlockInterval>& intervals) {
    const bool refused = step.Known && step.Step > 65536;
    uint64_t lines = 0;
    for (const TBlockInterval& b : intervals) lines += std::min<uint64_t>(b.Last - b.First, MaxBadBlockLines) + 1;
    if (!refused && lines > MaxBadBlockLines) return;
    try {
        const std::string text = SlowList(log, options, TSlowFormat::BadBlocks, 1);
        CHECK(!refused);
        std::string expected;
        for (const TBlockInterval& b : intervals)
            for (uint64_t block = b.First; block <= b.Last && block >= b.First; ++block)
                expected += std::to_string(block) + "\n";
        CHECK(text == expected);
    } catch (const Exception& error) {
        CHECK(refused && error.Message().find(log.Path) != std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TCategoryBounds bounds = fuzz::ReadBounds(input);
    const fuzz::TTimes nearBounds(bounds);
    const int64_t over = input.ConsumeBool() ? nearBounds.Pick(input) : bounds[3];
    const int32_t gap = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(1, 40)
                                            : input.ConsumeIntegralInRange<int32_t>(1, INT32_MAX);
    const int threads = input.ConsumeIntegralInRange<int>(2, 4);
    const uint32_t sector = 256u << input.ConsumeIntegralInRange<int>(0, 8);
    const uint32_t fsBlock = 256u << input.ConsumeIntegralInRange<int>(0, 8);
    const size_t limit = input.ConsumeIntegralInRange<size_t>(0, 24);
    const unsigned shift = input.ConsumeIntegral<uint8_t>();
    const fuzz::TTimes times(bounds, {over});
    const std::vector<TScanRecord> log =
        fuzz::ReadLog(input, times, {ScanGroupRecords, ScanBlockRecords, ChunkRecords}, MaxRecords);
    const fuzz::TRecordBuffer buffer(log, shift);
    const TScanRecord* records = buffer.Records();
    const int32_t count = buffer.Count();

    const TLbaStep step = FindLbaStep(records, count);
    const std::vector<TSlowRange> ranges = PlainRanges(records, count, over, gap, step);
    const TSlowScan scan = ScanSlowBlocks(records, count, over, gap, 1);
    CHECK(scan.Step.Known == step.Known && scan.Step.Step == step.Step);
    CHECK(SameRanges(scan.Ranges, ranges));
    CheckRangesHold(records, count, over, gap, scan);
    const TSlowScan parallel = ScanSlowBlocks(records, count, over, gap, threads);
    CHECK(parallel.SlowBlocks == scan.SlowBlocks && SameRanges(parallel.Ranges, ranges));

    const std::vector<TSlowRange> slowest = PlainSlowest(PlainRanges(records, count, over, 1, step), limit);
    CHECK(SameRanges(SlowestRanges(records, count, over, step, limit, 1), slowest));
    CHECK(SameRanges(SlowestRanges(records, count, over, step, limit, threads), slowest));

    const std::vector<TBlockInterval> intervals = BadFilesystemBlocks(records, count, over, step, sector, fsBlock);
    CheckBadBlocks(records, count, over, step, sector, fsBlock, intervals);

    TLog file;
    file.Path = "журнал.bin";
    file.Records = records;
    file.Count = count;
    TSlowListOptions options;
    options.Over = over;
    options.Gap = gap;
    options.SectorSize = sector;
    options.FsBlockSize = fsBlock;
    CheckLists(file, options, threads, scan, ranges);
    CheckBadBlockList(file, options, step, intervals);

    return 0;
}
