// The passes of summary, slow, map, report and compare on several threads give what
// one thread gives, byte for byte, around the edges of blocks, chunks and
// groups, for logs of a steady, a changing and an unclear LBA step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "categories.h"
#include "latency_zones.h"
#include "log_summary.h"
#include "report_figures.h"
#include "sample_log.h"
#include "scan_compare.h"
#include "scan_log.h"
#include "slow_blocks.h"
#include "surface_map.h"

namespace {

// Goes through a whole log image, as a reader of a file would: the image is made, its parts are
// located, and the records are copied out from RecordsOffset. No image is made for a count of
// zero, which gives an empty vector.
std::vector<TScanRecord> SampleRecords(int64_t count, uint32_t seed) {
    if (count == 0) return {};
    SampleLogOptions options;
    options.RecordCount = count;
    options.Seed = seed;
    const std::vector<uint8_t> image = MakeSampleLog(options);
    TLogLayout layout;
    EXPECT_TRUE(LocateLogParts(image.data(), uint32_t(image.size()), layout));
    std::vector<TScanRecord> records(static_cast<size_t>(count));
    std::memcpy(records.data(), image.data() + layout.RecordsOffset, size_t(count) * sizeof(TScanRecord));
    return records;
}

enum class TLbas { Steady, Changing, Unclear };

// The sample's times, with some exactly on the bounds and some negative;
// LBAs by the given kind: one step, a step that changes every 100,003
// records, or rising by differences none of which holds a majority.
std::vector<TScanRecord> TestLog(int64_t count, uint32_t seed, TLbas lbas) {
    std::vector<TScanRecord> records = SampleRecords(count, seed);
    for (size_t i = 0; i < records.size(); ++i) {
        // The second remainder keeps the index within 0 to 4. A time on a bound is the edge case
        // of classifying: 3000 still belongs to the fastest category, 3001 to the next.
        if (i % 97 == 5) records[i].Time = DefaultBounds[i % CategoryCount % 5];
        // Runs after the line above and wins where both apply. Record 3 gets -3 and record 92 gets
        // -1, while an index divisible by 7 gets 0.
        if (i % 89 == 3) records[i].Time = -int64_t(i % 7);
    }
    int64_t lba = 63;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Lba = lba;
        if (lbas == TLbas::Steady) lba += 256;
        // 100,003 does not divide a chunk of 131,072 records, so the step changes inside chunks:
        // at record 100,003 in the first and at 200,006 in the second.
        if (lbas == TLbas::Changing) lba += i / 100003 % 2 ? 128 : 256;
        // The multiplier leaves 1 when divided by 5, so with a 64-bit size_t the differences go
        // round 1, 2, 3, 4, 5. Each has about a fifth of the records, far from a majority, and the
        // LBAs still rise strictly.
        if (lbas == TLbas::Unclear) lba += 1 + int64_t(i * 2654435761u % 5);
    }
    return records;
}

// 2^11 records to a summary block, 2^17 to a chunk; 2^20 + 3 spans many.
const int64_t Counts[] = {0, 1, 2, 3, 2047, 2048, 2049, 131071, 131072, 131073, 262145, (1 << 20) + 3};
// One thread is left out because the tests that use this list take its result as the reference.
const int ThreadCounts[] = {2, 3, 7};
const TLbas AllLbas[] = {TLbas::Steady, TLbas::Changing, TLbas::Unclear};
// The largest log only with the steady step: the others' edges are all in the smaller ones.
bool Worth(int64_t count, TLbas lbas) { return count < (1 << 20) || lbas == TLbas::Steady; }

// Compares by plain equality, with no tolerance for MeanTime either: the way a log is split among
// threads must not show even in the last digit. The checks don't stop at the first mismatch, so a
// failure lists each field that differs.
void ExpectSameSummary(const TLogSummary& a, const TLogSummary& b) {
    EXPECT_EQ(a.Records, b.Records);
    EXPECT_EQ(a.FirstLba, b.FirstLba);
    EXPECT_EQ(a.LastLba, b.LastLba);
    EXPECT_EQ(a.Step.Known, b.Step.Known);
    EXPECT_EQ(a.Step.Step, b.Step.Step);
    EXPECT_EQ(a.Rising, b.Rising);
    EXPECT_EQ(a.Counts, b.Counts);
    EXPECT_EQ(a.MinTime, b.MinTime);
    EXPECT_EQ(a.MaxTime, b.MaxTime);
    EXPECT_EQ(a.MedianTime, b.MedianTime);
    EXPECT_EQ(a.P99Time, b.P99Time);
    EXPECT_EQ(a.P999Time, b.P999Time);
    EXPECT_EQ(a.MeanTime, b.MeanTime);
    EXPECT_EQ(a.SlowestIndex, b.SlowestIndex);
    EXPECT_EQ(a.Histogram, b.Histogram);
}

// Works in two stages. The one-thread summary is first held against code outside it, FindLbaStep
// and the standard library's search for the largest, and only then serves as the reference for
// more threads. Without the first stage, a fault common to all thread counts would pass unseen for
// these fields.
TEST(ParallelPassTest, SummaryEqualsTheOneThreadSummaryAndTheStepFinder) {
    for (const TLbas lbas : AllLbas)
        for (const int64_t count : Counts) {
            if (count == 0) continue;  // a log holds at least one record
            const std::vector<TScanRecord> log = TestLog(count, 1, lbas);
            const TLogSummary one = SummarizeLog(log.data(), int32_t(count), DefaultBounds, 1);
            const TLbaStep step = FindLbaStep(log.data(), int32_t(count));
            EXPECT_EQ(one.Step.Known, step.Known) << count;
            EXPECT_EQ(one.Step.Step, step.Step) << count;
            const auto slowest = std::max_element(log.begin(), log.end(), [](const TScanRecord& a, const TScanRecord& b) {
                return a.Time < b.Time;
            });  // the first of the largest
            // Among blocks tied at the largest time the lowest index is expected. Threads that
            // finish in another order must not change which one is named.
            EXPECT_EQ(one.SlowestIndex, slowest - log.begin()) << count;
            for (const int threads : ThreadCounts) {
                SCOPED_TRACE(testing::Message() << count << " records, " << threads << " threads");
                ExpectSameSummary(SummarizeLog(log.data(), int32_t(count), DefaultBounds, threads), one);
            }
        }
}

// Logs of many sizes read side by side give each its own summary.
TEST(ParallelPassTest, SummariesSideBySideEqualEachLogsOwn) {
    std::vector<std::vector<TScanRecord>> logs;
    for (const int64_t count : {int64_t(1), int64_t(2049), int64_t(131073), int64_t(3), int64_t(262145)})
        logs.push_back(TestLog(count, uint32_t(count % 5 + 1), count % 2 ? TLbas::Steady : TLbas::Unclear));
    std::vector<TLogRecords> inputs;
    // Made only when logs is complete. The vectors in logs have to stay alive and unchanged while
    // the inputs are in use, since these are made from their data pointers.
    for (const auto& log : logs) inputs.push_back({log.data(), int32_t(log.size())});
    // Five logs are shared out among fewer threads than logs and among more, 7 and 16, where a
    // thread for each log would leave some over.
    for (const int threads : {1, 2, 3, 7, 16}) {
        const std::vector<TLogSummary> summaries = SummarizeLogs(inputs, DefaultBounds, threads);
        ASSERT_EQ(summaries.size(), logs.size());
        for (size_t i = 0; i < logs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "log " << i << ", " << threads << " threads");
            // Summaries are expected in the order of the inputs, whichever log is finished first.
            ExpectSameSummary(summaries[i], SummarizeLog(logs[i].data(), int32_t(logs[i].size()), DefaultBounds, 1));
        }
    }
}

// The ranges of the record-by-record merger, the reference for any chunking.
std::vector<TSlowRange> MergedRecordByRecord(const std::vector<TScanRecord>& log, int64_t over, int32_t gap) {
    std::vector<TSlowRange> ranges;
    ForEachSlowRange(log.data(), int32_t(log.size()), over, gap, [&](const TSlowRange& r) { ranges.push_back(r); });
    return ranges;
}

TEST(ParallelPassTest, SlowRangesJoinAcrossChunkEdgesAsRecordByRecord) {
    // The limits 3000 and 2999 lie on either side of a time of exactly 3000, which is over the
    // second only. A gap of 300,000 records is wider than two whole chunks, so a range may have to
    // join across a chunk that holds no slow block.
    const struct {
        int64_t Over;
        int32_t Gap;
    } cases[] = {{150000, 1}, {3000, 1}, {2999, 7}, {-1, 1}, {10000, 300000}};
    for (const TLbas lbas : AllLbas)
        for (const int64_t count : Counts) {
            if (!Worth(count, lbas)) continue;
            const std::vector<TScanRecord> log = TestLog(count, 2, lbas);
            const TLbaStep step = FindLbaStep(log.data(), int32_t(count));
            for (const auto& c : cases) {
                const std::vector<TSlowRange> expected = MergedRecordByRecord(log, c.Over, c.Gap);
                for (const int threads : {1, 2, 3, 7}) {
                    SCOPED_TRACE(testing::Message() << count << " records, over " << c.Over << ", gap " << c.Gap
                                                    << ", " << threads << " threads");
                    const TSlowScan scan = ScanSlowBlocks(log.data(), int32_t(count), c.Over, c.Gap, threads);
                    EXPECT_EQ(scan.Step.Known, step.Known);
                    EXPECT_EQ(scan.Step.Step, step.Step);
                    // Stops the test on a mismatch, since the loop below indexes scan.Ranges by
                    // the size of expected.
                    ASSERT_EQ(scan.Ranges.size(), expected.size());
                    int64_t slow = 0;
                    for (size_t i = 0; i < expected.size(); ++i) {
                        const TSlowRange &a = scan.Ranges[i], &b = expected[i];
                        EXPECT_EQ(a.FirstIndex, b.FirstIndex);
                        EXPECT_EQ(a.LastIndex, b.LastIndex);
                        EXPECT_EQ(a.FirstLba, b.FirstLba);
                        EXPECT_EQ(a.LastLba, b.LastLba);
                        // The reference merger is given no step, so the expected end is worked out
                        // here from the last LBA and the step of the whole log.
                        EXPECT_EQ(a.EndLba, EndLbaOf(b.LastLba, step));
                        EXPECT_EQ(a.Slow, b.Slow);
                        EXPECT_EQ(a.MaxTime, b.MaxTime);
                        slow += b.Slow;
                    }
                    // A slow block belongs to exactly one range, so the ranges' own counts must
                    // add up to the total of the scan.
                    EXPECT_EQ(scan.SlowBlocks, slow);
                }
            }
        }
}

// The report's slowest ranges: all the ranges merged record by record, the
// largest time first, ties in file order.
std::vector<TSlowRange> SlowestFirst(const std::vector<TScanRecord>& log, int64_t over) {
    std::vector<TSlowRange> ranges = MergedRecordByRecord(log, over, 1);
    // The sort has to be stable: ranges with largest times 5, 9, 5 must come out as 9, the earlier
    // 5, the later 5. A plain sort could exchange the tied ones, and the reference would then
    // differ from a right result.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TSlowRange& a, const TSlowRange& b) { return a.MaxTime > b.MaxTime; });
    return ranges;
}

// SlowestRanges may drop ranges early, as it is asked for only so many; the reference never does,
// it merges and sorts them all and cuts last. The step is found beforehand and handed in, where
// ScanSlowBlocks is given none.
TEST(ParallelPassTest, SlowestRangesEqualTheFirstOfAllRangesSorted) {
    // Many ties (times on the bounds), ranges across every chunk edge (over -1: all one range).
    const int64_t overs[] = {150000, 3000, 2999, -1};
    for (const int64_t count : Counts) {
        const std::vector<TScanRecord> log = TestLog(count, 4, TLbas::Changing);
        const TLbaStep step = FindLbaStep(log.data(), int32_t(count));
        for (const int64_t over : overs) {
            const std::vector<TSlowRange> sorted = SlowestFirst(log, over);
            // The limits go from none at all to 5000, which may exceed the number of ranges;
            // expected is then cut at the ranges there are, and so must the result be.
            for (const size_t limit : {size_t(0), size_t(1), size_t(20), size_t(5000)}) {
                const std::vector<TSlowRange> expected(sorted.begin(), sorted.begin() + std::min(limit, sorted.size()));
                for (const int threads : {1, 2, 3, 7}) {
                    SCOPED_TRACE(testing::Message() << count << " records, over " << over << ", limit " << limit
                                                    << ", " << threads << " threads");
                    const std::vector<TSlowRange> slowest =
                        SlowestRanges(log.data(), int32_t(count), over, step, limit, threads);
                    ASSERT_EQ(slowest.size(), expected.size());
                    for (size_t i = 0; i < expected.size(); ++i) {
                        EXPECT_EQ(slowest[i].FirstIndex, expected[i].FirstIndex);
                        EXPECT_EQ(slowest[i].LastIndex, expected[i].LastIndex);
                        EXPECT_EQ(slowest[i].LastLba, expected[i].LastLba);
                        EXPECT_EQ(slowest[i].EndLba, EndLbaOf(expected[i].LastLba, step));
                        EXPECT_EQ(slowest[i].Slow, expected[i].Slow);
                        EXPECT_EQ(slowest[i].MaxTime, expected[i].MaxTime);
                    }
                }
            }
        }
    }
}

// Random logs of the shapes that test the search for the slowest ranges:
// slow blocks rare or dense, runs of them across chunks, many blocks tied at
// the largest time (unreadable ones), and every block slow.
struct TRandomShape {
    const char* Name;
    double SlowShare;     // of runs starting at a record
    int32_t LongestRun;   // records of a run of slow blocks, at most
    int32_t TiedEvery;    // every so many records one at the unreadable time; 0: none
};

// Walks the log in runs and draws a length at each start. The same seed gives the same log only
// with the same standard library, because the output of its distributions is not fixed by the
// standard, so no test may rest on particular values from here.
std::vector<TScanRecord> RandomLog(int64_t count, const TRandomShape& shape, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::uniform_int_distribution<int32_t> run(1, shape.LongestRun);
    std::uniform_int_distribution<int64_t> fast(0, 3000), slow(3001, 3000000);
    std::vector<TScanRecord> log(static_cast<size_t>(count));
    for (int64_t i = 0; i < count;) {
        // A share is below 1, so with SlowShare 1.0 every start draws a run. A drawn length of 1
        // gets a fast time unless SlowShare is at least 1; that second condition below is what
        // makes the shape with a LongestRun of 1 slow throughout.
        const int32_t length = share(random) < shape.SlowShare ? run(random) : 1;
        // The inner loop moves i on together with k, which is why the outer loop has no step of
        // its own. The check on i cuts a run at the end of the log.
        for (int32_t k = 0; k < length && i < count; ++k, ++i)
            log[size_t(i)] = {63 + 256 * i, length > 1 || shape.SlowShare >= 1 ? slow(random) : fast(random)};
    }
    // Comes after the runs and overwrites their times. With TiedEvery at 1000 the records 500,
    // 1500, 2500 and so on are set, all to one time, so the choice among them rests on file order
    // alone.
    if (shape.TiedEvery > 0)
        for (int64_t i = shape.TiedEvery / 2; i < count; i += shape.TiedEvery) log[size_t(i)].Time = UnreadableBlockTime;
    return log;
}

TEST(ParallelPassTest, SlowestRangesOfRandomLogsEqualTheFirstOfAllRangesSorted) {
    const TRandomShape shapes[] = {{"rare slow blocks", 0.001, 3, 0},
                                   {"dense slow blocks", 0.3, 4, 0},
                                   {"runs across chunks", 0.0001, 400000, 0},
                                   {"many tied at the unreadable time", 0.05, 2, 1000},
                                   {"every block slow", 1.0, 1, 0}};
    // 393,993 records: three full chunks and a last one of 777. The longest run of the third
    // shape, 400,000, can therefore cover the whole log.
    const int64_t count = 3 * 131072 + 777;
    for (const TRandomShape& shape : shapes)
        for (const uint32_t seed : {1u, 2u}) {
            const std::vector<TScanRecord> log = RandomLog(count, shape, seed);
            const TLbaStep step = FindLbaStep(log.data(), int32_t(count));
            // The limit matches the times RandomLog draws: fast ones go up to 3000 and slow ones
            // begin at 3001, so none falls on the wrong side.
            const std::vector<TSlowRange> sorted = SlowestFirst(log, 3000);
            for (const size_t limit : {size_t(1), size_t(20), size_t(300)}) {
                const std::vector<TSlowRange> expected(sorted.begin(), sorted.begin() + std::min(limit, sorted.size()));
                // Sixteen threads are more than the four chunks of the log, so some may find no
                // work.
                for (const int threads : {1, 2, 5, 16}) {
                    SCOPED_TRACE(testing::Message() << shape.Name << ", seed " << seed << ", limit " << limit << ", "
                                                    << threads << " threads");
                    const std::vector<TSlowRange> slowest =
                        SlowestRanges(log.data(), int32_t(count), 3000, step, limit, threads);
                    ASSERT_EQ(slowest.size(), expected.size());
                    for (size_t i = 0; i < expected.size(); ++i) {
                        EXPECT_EQ(slowest[i].FirstIndex, expected[i].FirstIndex);
                        EXPECT_EQ(slowest[i].LastIndex, expected[i].LastIndex);
                        EXPECT_EQ(slowest[i].FirstLba, expected[i].FirstLba);
                        EXPECT_EQ(slowest[i].Slow, expected[i].Slow);
                        EXPECT_EQ(slowest[i].MaxTime, expected[i].MaxTime);
                    }
                }
            }
        }
}

// The cells are compared before any encoding, so a failure here points to the grouping and not to
// the picture's compression. The empty log is included, and its cells too must not depend on the
// threads.
TEST(ParallelPassTest, MapCellsEqualOneThreadsForGroupsOfEverySize) {
    for (const int64_t count : Counts) {
        const std::vector<TScanRecord> log = TestLog(count, 3, TLbas::Steady);
        // A height of 0 leaves the rows to PlanMap. Widths of 7 and 333 don't divide a chunk
        // evenly, so cells lie across chunk edges. 16384 x 64 is 2^20 cells: more than the records
        // of the smaller logs, and three fewer than those of the largest.
        for (const auto& size : {std::pair<int32_t, int32_t>{1024, 0}, {7, 3}, {333, 1}, {16384, 64}}) {
            const TMapPlan plan = PlanMap(int32_t(count), size.first, size.second);
            const std::vector<uint8_t> one = MapCells(log.data(), int32_t(count), plan, DefaultBounds, 1);
            for (const int threads : ThreadCounts)
                EXPECT_EQ(MapCells(log.data(), int32_t(count), plan, DefaultBounds, threads), one)
                    << count << " records, " << size.first << " x " << size.second << ", " << threads << " threads";
        }
    }
}

// A difference in size ends this helper but not the test that called it, so the caller goes on to
// its next check. The trace names the zone, as the fields alone would not tell which one differs.
void ExpectSameZones(const std::vector<TLatencyZone>& a, const std::vector<TLatencyZone>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "zone " << i);
        EXPECT_EQ(a[i].FirstIndex, b[i].FirstIndex);
        EXPECT_EQ(a[i].Records, b[i].Records);
        EXPECT_EQ(a[i].FirstLba, b[i].FirstLba);
        EXPECT_EQ(a[i].LastLba, b[i].LastLba);
        EXPECT_EQ(a[i].Unreadable, b[i].Unreadable);
        EXPECT_EQ(a[i].HasTimes, b[i].HasTimes);
        EXPECT_EQ(a[i].MedianTime, b[i].MedianTime);
        EXPECT_EQ(a[i].P99Time, b[i].P99Time);
        EXPECT_EQ(a[i].MaxTime, b[i].MaxTime);
    }
}

// Both indexes together fix the records of a range. EndLba is compared besides, since it depends
// on the step as well as on those records.
void ExpectSameRanges(const std::vector<TSlowRange>& a, const std::vector<TSlowRange>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].FirstIndex, b[i].FirstIndex);
        EXPECT_EQ(a[i].LastIndex, b[i].LastIndex);
        EXPECT_EQ(a[i].EndLba, b[i].EndLba);
        EXPECT_EQ(a[i].Slow, b[i].Slow);
        EXPECT_EQ(a[i].MaxTime, b[i].MaxTime);
    }
}

// The report's one pass gives each figure as its own pass does: zones that
// a chunk of the pass cuts or holds many of, one of unreadable blocks only,
// the map's groups and spread cells across the chunks' edges, the zones and
// the picture's pieces made while the pass goes on.
TEST(ParallelPassTest, ReportPassEqualsEachFiguresOwnPass) {
    // Seven zones over 262,145 records are about 37,449 each, so a chunk edge cuts through some of
    // them. A thousand zones over the same log are about 262 each, hundreds to a chunk, and for
    // the smallest logs they are more than the records.
    const struct {
        int32_t Width, Height, Zones;
    } plans[] = {{1024, 0, DefaultZoneCount}, {7, 3, 7}, {333, 1, 1000}};
    for (const TLbas lbas : AllLbas)
        for (const int64_t count : Counts) {
            if (count == 0 || !Worth(count, lbas)) continue;
            std::vector<TScanRecord> log = TestLog(count, 6, lbas);
            // With 131,072 records this marks 873 from record 43,690 on. A zone is about 131
            // records when there are a thousand, so at least one zone lies wholly inside and has
            // no readable time. Logs under 150 records get none.
            for (int64_t i = count / 3; i < count / 3 + count / 150; ++i) log[size_t(i)].Time = UnreadableBlockTime;
            const int32_t records = int32_t(count);
            // Made after the unreadable times are set, and before the slowest ranges, which take
            // their step from it.
            const TLogSummary summary = SummarizeLog(log.data(), records, DefaultBounds, 1);
            const std::vector<TSlowRange> slowest =
                SlowestRanges(log.data(), records, DefaultBounds[0], summary.Step, 20, 1);
            for (const auto& p : plans) {
                if (count > (1 << 20) && p.Zones != DefaultZoneCount) continue;  // its edges are in the smaller logs
                TReportFigurePlan plan;
                plan.Map = PlanMap(records, p.Width, p.Height);
                // The limit and the number of ranges must stay the same as in the call that made
                // slowest above, or the two lists are not comparable.
                plan.SlowOver = DefaultBounds[0];
                plan.SlowestLimit = 20;
                plan.Zones = p.Zones;
                const std::vector<TLatencyZone> zones = LatencyZones(log.data(), records, p.Zones, 1);
                const std::string png = MapPng(log.data(), records, plan.Map, DefaultBounds, DefaultColors, 1);
                for (const int threads : {1, 2, 7}) {
                    SCOPED_TRACE(testing::Message() << count << " records, " << p.Width << " x " << p.Height << ", "
                                                    << p.Zones << " zones, " << threads << " threads");
                    // Each thread count gets a pass of its own, and Run comes before Figures,
                    // which hands over what the run has gathered.
                    TReportPass pass(log.data(), records, plan, threads);
                    pass.Run();
                    const TReportFigures figures = pass.Figures();
                    ExpectSameSummary(figures.Summary, summary);
                    ExpectSameZones(figures.Zones, zones);
                    // Equal bytes are asked for, not just equal pixels, so the way the picture is
                    // cut into pieces for encoding must not depend on the threads or on the pass.
                    EXPECT_EQ(figures.MapPng, png);
                    ExpectSameRanges(figures.SlowestRanges, slowest);
                }
            }
        }
}

// The walk by LBA record by record, the reference for any chunking.
TComparison ComparedRecordByRecord(const std::vector<TScanRecord>& a, const std::vector<TScanRecord>& b) {
    // A merge of two lists sorted by LBA, so both logs must rise. i and j stand at the next unread
    // record of each, and match counts the blocks found in both so far. Ranges are gathered apart
    // in worse and go to the result at the end, when their EndLba can be filled in.
    const TCategoryTally tally = StartCategoryTally(DefaultBounds);
    TComparison result;
    std::vector<TWorseRange> worse;
    size_t i = 0, j = 0;
    // -2 and not -1: match starts at 0, so -1 would make the very first worse block look like the
    // neighbour of an earlier one, and worse.back() would be called on an empty vector.
    int64_t match = 0, lastWorse = -2;
    while (i < a.size() || j < b.size()) {
        // The order of the conditions keeps the indexing in range. When j is at the end of b, the
        // loop's condition ensures that i is not at the end of a, and otherwise i is checked
        // before a[i] is read.
        if (j == b.size() || (i < a.size() && a[i].Lba < b[j].Lba)) {
            ++result.OnlyOld;
            ++result.OldCounts[size_t(TallyCategory(tally, a[i++].Time))];
        } else if (i == a.size() || b[j].Lba < a[i].Lba) {
            ++result.OnlyNew;
            ++result.NewCounts[size_t(TallyCategory(tally, b[j++].Time))];
        } else {
            const int was = TallyCategory(tally, a[i].Time), is = TallyCategory(tally, b[j].Time);
            // Moves counts only blocks in both logs, while OldCounts and NewCounts take in the
            // blocks of one log alone too.
            ++result.Moves[was][is];
            ++result.OldCounts[size_t(was)];
            ++result.NewCounts[size_t(is)];
            if (is > was) {
                ++result.WorseBlocks;
                // Neighbours are counted in matched blocks, not in LBAs. Worse blocks at matches 4
                // and 5 join even if blocks of one log alone lie between them; those at 4 and 6
                // don't, since the block at 5 was not worse.
                if (lastWorse == match - 1) {
                    TWorseRange& r = worse.back();
                    r.LastLba = b[j].Lba;
                    ++r.Blocks;
                    r.OldMaxTime = std::max(r.OldMaxTime, a[i].Time);
                    r.NewMaxTime = std::max(r.NewMaxTime, b[j].Time);
                } else {
                    // EndLba stays 0 until the last loop sets it.
                    worse.push_back({b[j].Lba, b[j].Lba, 0, 1, a[i].Time, b[j].Time});
                }
                lastWorse = match;
            }
            ++match, ++i, ++j;
        }
    }
    result.Both = match;
    const TLbaStep step = FindLbaStep(b.data(), int32_t(b.size()));
    // EndLba is set before the range is pushed, so that the list, and the span later read from it,
    // is made of finished ranges.
    for (TWorseRange& r : worse) {
        r.EndLba = EndLbaOf(r.LastLba, step);
        result.Worse.push_back(r);
    }
    return result;
}

void ExpectSameRange(const TWorseRange& a, const TWorseRange& b) {
    EXPECT_EQ(std::tie(a.FirstLba, a.LastLba, a.EndLba, a.Blocks, a.OldMaxTime, a.NewMaxTime),
              std::tie(b.FirstLba, b.LastLba, b.EndLba, b.Blocks, b.OldMaxTime, b.NewMaxTime));
}

// b's list built range by range: its span is that of its ranges, where a's
// comes from the chunks and their seams.
void ExpectSameComparison(const TComparison& a, const TComparison& b) {
    EXPECT_EQ(a.Both, b.Both);
    EXPECT_EQ(a.OnlyOld, b.OnlyOld);
    EXPECT_EQ(a.OnlyNew, b.OnlyNew);
    // sizeof covers the full table only as long as Moves is an array member and not a pointer.
    EXPECT_EQ(0, std::memcmp(a.Moves, b.Moves, sizeof a.Moves));
    EXPECT_EQ(a.WorseBlocks, b.WorseBlocks);
    EXPECT_EQ(a.OldCounts, b.OldCounts);
    EXPECT_EQ(a.NewCounts, b.NewCounts);
    ASSERT_EQ(a.Worse.size(), b.Worse.size());
    for (size_t i = 0; i < a.Worse.size(); ++i) ExpectSameRange(a.Worse[i], b.Worse[i]);
    // Compared for empty lists too, so a comparison without a worse block must report the same
    // span as a list nothing was pushed to.
    ExpectSameRange(a.Worse.Span().Least, b.Worse.Span().Least);
    ExpectSameRange(a.Worse.Span().Largest, b.Worse.Span().Largest);
}

// Step is compared even when Known is false, so an unknown step must also leave the same value
// behind.
void ExpectSameStep(const TLbaStep& a, const TLbaStep& b) {
    EXPECT_EQ(a.Known, b.Known);
    EXPECT_EQ(a.Step, b.Step);
}

// Every other of a run of records left out: blocks only in one log, and
// chunks of the old log whose new part is shorter, longer or empty.
std::vector<TScanRecord> WithHoles(std::vector<TScanRecord> log, size_t from, size_t length) {
    std::vector<TScanRecord> kept;
    // Odd indexes of the stretch go and even ones stay: from 100 on, records 101, 103, 105 are
    // dropped. A stretch that reaches past the end just stops there, and a log of 100 records or
    // fewer keeps them all.
    for (size_t i = 0; i < log.size(); ++i)
        if (i < from || i >= from + length || i % 2 == 0) kept.push_back(log[i]);
    return kept;
}

// One thread is tested as well, because the reference here is a separate walk and not the
// one-thread result of CompareScans.
TEST(ParallelPassTest, ComparisonEqualsTheWalkByLbaForRescansAndOtherLogs) {
    for (const TLbas lbas : AllLbas)
        for (const int64_t count : Counts) {
            if (!Worth(count, lbas)) continue;
            const std::vector<TScanRecord> before = TestLog(count, 4, lbas);
            std::vector<TScanRecord> rescan = before;
            // The LBAs stay as they were. 900000 lies in the slowest category, so a block set to
            // it gets worse unless it was there already.
            for (size_t i = 7; i < rescan.size(); i += 4099) rescan[i].Time = 900000;
            // TestLog takes LBAs from the kind and the index alone, so logs with seeds 4 and 5
            // match block for block and differ only in their times. The holes then make blocks of
            // one log alone, first on the old side and then on the new, and the last two pairs
            // leave one side empty.
            const std::vector<std::pair<std::vector<TScanRecord>, std::vector<TScanRecord>>> pairs = {
                {before, rescan},
                {before, TestLog(count, 5, lbas)},
                {WithHoles(before, before.size() / 3, 200000), TestLog(count, 6, lbas)},
                {before, WithHoles(rescan, 100, 300000)},
                {before, {}},
                {{}, rescan},
            };
            for (size_t p = 0; p < pairs.size(); ++p) {
                const auto& [a, b] = pairs[p];
                const TComparison expected = ComparedRecordByRecord(a, b);
                for (const int threads : {1, 2, 3, 7}) {
                    SCOPED_TRACE(testing::Message() << count << " records, pair " << p << ", " << threads << " threads");
                    const TComparison got =
                        CompareScans(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), DefaultBounds, threads);
                    ExpectSameComparison(got, expected);
                    // The walk fills in neither step, so both are checked against FindLbaStep
                    // directly.
                    ExpectSameStep(got.OldStep, FindLbaStep(a.data(), int32_t(a.size())));
                    ExpectSameStep(got.NewStep, FindLbaStep(b.data(), int32_t(b.size())));
                }
            }
        }
}

// The comparison finds where a log stops rising as FirstRecordOutOfOrder
// does, at the seams of its pieces and of the threads' chunks and inside
// them, in a rescan (whose pieces agree) and against another log.
TEST(ParallelPassTest, ComparisonFindsTheFirstRecordOutOfOrderOfEachLog) {
    // Swap makes the LBA fall, Equal repeats it, which counts as out of order too since a log must
    // rise strictly, and Wrap runs past the largest value.
    enum class TFault { Swap, Equal, Wrap };
    struct TCase {
        int64_t Count;
        TLbas Lbas;
        int32_t At;
        TFault Fault;
    };
    // Record 131,072 is the first of the second chunk, so its fault shows only in the pair across
    // the seam; 131,071 is the last pair inside the first chunk. 262,144 is both the start of a
    // chunk and the last record of its log.
    const TCase cases[] = {
        {3, TLbas::Steady, 1, TFault::Equal},          {2049, TLbas::Steady, 512, TFault::Swap},
        {2049, TLbas::Unclear, 1000, TFault::Equal},   {131073, TLbas::Steady, 131072, TFault::Swap},
        {131073, TLbas::Steady, 131072, TFault::Equal}, {262145, TLbas::Changing, 200003, TFault::Swap},
        {262145, TLbas::Steady, 262144, TFault::Equal}, {262145, TLbas::Steady, 140000, TFault::Wrap},
        {262145, TLbas::Unclear, 131071, TFault::Swap},
    };
    for (const TCase& c : cases) {
        const std::vector<TScanRecord> rising = TestLog(c.Count, 4, c.Lbas);
        std::vector<TScanRecord> faulty = rising;
        // The record before At receives the larger LBA and so still rises over its own
        // predecessor; the first fall is at At itself.
        if (c.Fault == TFault::Swap) std::swap(faulty[size_t(c.At)].Lba, faulty[size_t(c.At) - 1].Lba);
        if (c.Fault == TFault::Equal) faulty[size_t(c.At)].Lba = faulty[size_t(c.At) - 1].Lba;
        if (c.Fault == TFault::Wrap)  // the same step throughout, past the largest LBA at At
            for (size_t i = 0; i < faulty.size(); ++i)
                faulty[i].Lba = int64_t(uint64_t(INT64_MAX) - uint64_t(c.At - 1) * 256 + i * 256 - 255);
        const int32_t expected = FirstRecordOutOfOrder(faulty.data(), int32_t(faulty.size()));
        // Makes sure the fault took hold: a log in order gives -1, and the comparisons below would
        // then prove nothing.
        ASSERT_GE(expected, 0);
        std::vector<TScanRecord> rescan = faulty;
        // Only times change, so both sides carry the same fault at the same place and their LBAs
        // agree throughout.
        for (size_t i = 3; i < rescan.size(); i += 1001) rescan[i].Time = 900000;
        const std::vector<TScanRecord> other = TestLog(c.Count, 5, TLbas::Unclear);
        for (const int threads : {1, 3, 7}) {
            SCOPED_TRACE(testing::Message() << c.Count << " records, out of order at " << c.At << ", " << threads
                                            << " threads");
            const TComparison both =
                CompareScans(faulty.data(), int32_t(c.Count), rescan.data(), int32_t(c.Count), DefaultBounds, threads);
            EXPECT_EQ(both.OldOutOfOrder, expected);
            EXPECT_EQ(both.NewOutOfOrder, expected);
            const TComparison oldFaulty =
                CompareScans(faulty.data(), int32_t(c.Count), other.data(), int32_t(c.Count), DefaultBounds, threads);
            EXPECT_EQ(oldFaulty.OldOutOfOrder, expected);
            // The log in order must be reported as such, whatever the fault in the other one does
            // to the matching of the two.
            EXPECT_EQ(oldFaulty.NewOutOfOrder, -1);
            const TComparison newFaulty =
                CompareScans(rising.data(), int32_t(c.Count), faulty.data(), int32_t(c.Count), DefaultBounds, threads);
            EXPECT_EQ(newFaulty.OldOutOfOrder, -1);
            EXPECT_EQ(newFaulty.NewOutOfOrder, expected);
        }
    }
}

}  // namespace
