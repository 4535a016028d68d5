// The comparison of two rising scans, as `zelkstat compare` runs it, over
// logs that agree in places, part, hold blocks the other lacks and cross the
// pass's chunks and the move tally's: the counts, the matrix and the worse
// ranges on 1 to 4 threads are those of a plain walk by LBA (the matrix sums
// to the blocks in both, each log's totals to its records), the counts-only
// walk gives the same matrix, the kept spans are those of the ranges, and
// the text, CSV and JSON hold those numbers, the same bytes for any count.
//
// Input, through FuzzedDataProvider: the bounds, the thread count, the two
// logs' offsets, then the runs of LBAs.
#include <nlohmann/json.hpp>

#include "command_output.h"
#include "fuzz_pairs.h"
#include "move_tally.h"
#include "scan_compare.h"

namespace {

constexpr int32_t PassChunkRecords = 1 << 17;  // the pass's, in scan_compare.cpp
constexpr int32_t MaxRecords = 2 * PassChunkRecords + 2048;
constexpr size_t MaxCheckedRows = 3 << 14;

bool SameRange(const TWorseRange& a, const TWorseRange& b) {
    return a.FirstLba == b.FirstLba && a.LastLba == b.LastLba && a.EndLba == b.EndLba && a.Blocks == b.Blocks &&
           a.OldMaxTime == b.OldMaxTime && a.NewMaxTime == b.NewMaxTime;
}

void CheckCounts(const TComparison& c, const fuzz::TPlainComparison& plain, int32_t oldCount, int32_t newCount) {
    CHECK(c.Both == plain.Both && c.OnlyOld == plain.OnlyOld && c.OnlyNew == plain.OnlyNew);
    CHECK(c.WorseBlocks == plain.WorseBlocks);
    int64_t matrix = 0, oldTotal = 0, newTotal = 0;
    for (int o = 0; o < CategoryCount; ++o) {
        for (int n = 0; n < CategoryCount; ++n) {
            CHECK(c.Moves[o][n] == plain.Moves[o][n]);
            matrix += c.Moves[o][n];
        }
        CHECK(c.OldCounts[size_t(o)] == plain.OldCounts[o] && c.NewCounts[size_t(o)] == plain.NewCounts[o]);
        oldTotal += c.OldCounts[size_t(o)];
        newTotal += c.NewCounts[size_t(o)];
    }
    CHECK(matrix == c.Both && oldTotal == oldCount && newTotal == newCount);
    CHECK(c.Both + c.OnlyOld == oldCount && c.Both + c.OnlyNew == newCount);
}

// The list by a visit of all, by a visit from a place and by index, and its
// spans, which the text's widths come from.
void CheckWorse(const TWorseList& list, const std::vector<TWorseRange>& plain, size_t from) {
    CHECK(list.size() == plain.size());
    size_t k = 0;
    TWorseSpan span;
    list.Visit(0, list.size(), [&](const TWorseRange& r) {
        CHECK(SameRange(r, plain[k++]));
        span.Add(r);
    });
    CHECK(k == plain.size());
    if (plain.empty()) return;
    from %= plain.size();
    k = from;
    list.Visit(from, plain.size(), [&](const TWorseRange& r) { CHECK(SameRange(r, plain[k++])); });
    CHECK(SameRange(list[from], plain[from]));
    CHECK(SameRange(list.Span().Least, span.Least) && SameRange(list.Span().Largest, span.Largest));
}

void CheckComparison(const TComparison& c, const fuzz::TPlainComparison& plain, int32_t oldCount, int32_t newCount,
                     size_t from) {
    CheckCounts(c, plain, oldCount, newCount);
    CheckWorse(c.Worse, plain.Worse, from);
}

std::vector<std::vector<std::string>> WorseRows(const std::vector<TWorseRange>& ranges) {
    std::vector<std::vector<std::string>> rows;
    for (const TWorseRange& r : ranges)
        rows.push_back({fuzz::CellText(r.FirstLba, false), fuzz::CellText(r.EndLba, false),
                        fuzz::CellText(r.Blocks, false), fuzz::CellText(r.OldMaxTime, true),
                        fuzz::CellText(r.NewMaxTime, true)});
    return rows;
}

// The text's list of worse ranges: the lines between their count and the totals.
std::string WorseTableOf(const std::string& text) {
    const size_t count = text.find("Стали медленнее: ");
    CHECK(count != std::string::npos);
    const size_t begin = text.find('\n', count) + 1, end = text.find("Итоги по категориям:\n", begin);
    CHECK(end != std::string::npos);
    return text.substr(begin, end - begin);
}

void CheckJson(const std::string& text, const fuzz::TPlainComparison& plain) {
    CHECK(!text.empty() && text.find('\n') == text.size() - 1);
    const nlohmann::json json = nlohmann::json::parse(text);
    CHECK(json.at("both").get<int64_t>() == plain.Both && json.at("worse_blocks").get<int64_t>() == plain.WorseBlocks);
    for (int o = 0; o < CategoryCount; ++o) {
        for (int n = 0; n < CategoryCount; ++n) CHECK(json.at("moves").at(size_t(o)).at(size_t(n)) == plain.Moves[o][n]);
        CHECK(json.at("old_counts").at(size_t(o)) == plain.OldCounts[o]);
        CHECK(json.at("new_counts").at(size_t(o)) == plain.NewCounts[o]);
    }
    const nlohmann::json& list = json.at("worse_ranges");
    CHECK(list.size() == plain.Worse.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const TWorseRange& r = plain.Worse[k];
        CHECK(list[k].at("first_lba") == r.FirstLba && list[k].at("end_lba") == r.EndLba &&
              list[k].at("blocks") == r.Blocks);
        CHECK(list[k].at("old_max_ms") == MsNumber(r.OldMaxTime) && list[k].at("new_max_ms") == MsNumber(r.NewMaxTime));
    }
}

template <class TWrite>
std::string Written(TWrite&& write) {
    fuzz::TCollected out;
    write(out.Out());
    return out.Text();
}

void CheckOutputs(const TComparison& c, const fuzz::TPlainComparison& plain, int threads) {
    if (plain.Worse.size() > MaxCheckedRows) return;
    TLog before, after;
    before.Path = "старый.bin";
    after.Path = "новый.bin";
    const std::string text = Written([&](TTextOut& out) { WriteCompareText(before, after, c, 1, out); });
    CHECK(text == Written([&](TTextOut& out) { WriteCompareText(before, after, c, threads, out); }));
    CHECK(WorseTableOf(text) ==
          (plain.Worse.empty()
               ? std::string()
               : fuzz::PlainTable({"Первый LBA", "Конец LBA", "Блоков", "Было, мс", "Стало, мс"}, WorseRows(plain.Worse))));
    CHECK(Written([&](TTextOut& out) { WriteCompareCsv(c, threads, out); }) ==
          fuzz::PlainCsv("first_lba,end_lba,blocks,old_max_ms,new_max_ms\n", WorseRows(plain.Worse)));
    const std::string json = Written([&](TTextOut& out) { WriteCompareJson(before, after, c, threads, out); });
    CHECK(json == Written([&](TTextOut& out) { WriteCompareJson(before, after, c, 1, out); }));
    CheckJson(json, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TCategoryBounds bounds = fuzz::ReadBounds(input);
    const int threads = input.ConsumeIntegralInRange<int>(2, 4);
    const unsigned oldShift = input.ConsumeIntegral<uint8_t>(), newShift = input.ConsumeIntegral<uint8_t>();
    const size_t from = input.ConsumeIntegral<uint16_t>();
    const fuzz::TTimes times(bounds);
    const fuzz::TLogPair pair = fuzz::ReadLogPair(input, times, {4, MoveChunkRecords, PassChunkRecords}, MaxRecords);
    const fuzz::TRecordBuffer old(pair.Old, oldShift), now(pair.New, newShift);
    CHECK(FirstRecordOutOfOrder(old.Records(), old.Count()) == -1);
    CHECK(FirstRecordOutOfOrder(now.Records(), now.Count()) == -1);

    const fuzz::TPlainComparison plain =
        fuzz::PlainCompare(old.Records(), old.Count(), now.Records(), now.Count(), bounds);
    const TComparison single = CompareScans(old.Records(), old.Count(), now.Records(), now.Count(), bounds, 1);
    CheckComparison(single, plain, old.Count(), now.Count(), from);
    const TComparison parallel = CompareScans(old.Records(), old.Count(), now.Records(), now.Count(), bounds, threads);
    CheckComparison(parallel, plain, old.Count(), now.Count(), from);

    const TMoveCounts moves = CountScanMoves(old.Records(), old.Count(), now.Records(), now.Count(), bounds);
    CHECK(moves.Both == plain.Both && moves.OnlyOld == plain.OnlyOld && moves.OnlyNew == plain.OnlyNew);
    for (int o = 0; o < CategoryCount; ++o)
        for (int n = 0; n < CategoryCount; ++n) CHECK(moves.Moves[o][n] == plain.Moves[o][n]);

    CheckOutputs(parallel, plain, threads);
    return 0;
}
