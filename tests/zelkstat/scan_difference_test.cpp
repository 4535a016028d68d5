// The difference of two scans: counts, strip, look-up and search against a
// block-by-block definition and against what zelkstat compare prints.
#include "scan_difference.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "sample_log.h"
#include "strip_columns.h"
#include "zelkstat_fixture.h"

namespace {

// A time inside each category under the default bounds.
const int64_t TimeOfCategory[CategoryCount] = {1000, 5000, 20000, 100000, 300000, 900000};

// The LBAs depend on the index alone and the times on seed and index, so two scans made with
// different seeds hold the same blocks and can differ only in their times.
std::vector<TScanRecord> SampleScan(int32_t count, uint32_t seed) {
    std::vector<TScanRecord> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) records[size_t(i)] = {SampleLba(i), SampleTime(seed, i)};
    return records;
}

// Records [begin, end) moved by delta categories, kept inside the six.
std::vector<TScanRecord> Moved(std::vector<TScanRecord> records, int32_t begin, int32_t end, int delta) {
    for (int32_t i = begin; i < end; ++i) {
        // The clamp shortens a move at either end: category 4 moved by +2 lands in 5, which is one
        // category slower and not two, and category 0 moved by -1 stays 0. Callers that need an
        // exact move must start from a category with room for it.
        const int category =
            std::clamp(ClassifyTime(records[size_t(i)].Time, DefaultBounds) + delta, 0, CategoryCount - 1);
        // The time is replaced even where the category stays the same. A block of 500 us moved by
        // -1 remains in category 0 but comes out as 1000 us.
        records[size_t(i)].Time = TimeOfCategory[category];
    }
    return records;
}

// The indexes are those of the vector passed in, so nested calls have to cut the later ranges
// first. Cutting 0..50 before 2000..2300 would shift the second range by 50 blocks.
std::vector<TScanRecord> Without(std::vector<TScanRecord> records, int32_t begin, int32_t end) {
    records.erase(records.begin() + begin, records.begin() + end);
    return records;
}

// Records of LBA lba + 1 after each of [begin, end): blocks the old scan never had.
std::vector<TScanRecord> WithAdded(const std::vector<TScanRecord>& records, int32_t begin, int32_t end) {
    std::vector<TScanRecord> out;
    for (int32_t i = 0; i < int32_t(records.size()); ++i) {
        out.push_back(records[size_t(i)]);
        // The result still rises only if neighbouring LBAs are more than 1 apart. Each added
        // record also pushes the later ones up by one index: with the range 500..501 the new block
        // gets index 501 and the record that was at 700 moves to 701.
        if (i >= begin && i < end) out.push_back({records[size_t(i)].Lba + 1, 2000});
    }
    return out;
}

// Only the LBAs are rewritten: record i gets first + i * step and keeps its time, so the count and
// the order of the times stay as they were.
std::vector<TScanRecord> Restepped(std::vector<TScanRecord> records, int64_t first, int64_t step) {
    for (size_t i = 0; i < records.size(); ++i) records[i].Lba = first + int64_t(i) * step;
    return records;
}

// Every block half a step on, but each every-th one, which stays where it was.
std::vector<TScanRecord> Interleaved(std::vector<TScanRecord> records, int32_t every) {
    // Half a step keeps a shifted block strictly between its old place and the next one, so the
    // LBAs go on rising whether or not the neighbour is shifted too.
    const int64_t halfStep = (SampleLba(1) - SampleLba(0)) / 2;
    // Index 0 divides by any number, so the first block is common to both scans. Of 5000 blocks,
    // 715 stay in place for every = 7 (0, 7, ... 4998) and only 9 for every = 600 (0, 600, ...
    // 4800).
    for (size_t i = 0; i < records.size(); ++i)
        if (i % size_t(every) != 0) records[i].Lba += halfStep;
    return records;
}

// The same times at LBAs past the last of records.
std::vector<TScanRecord> Beyond(std::vector<TScanRecord> records) {
    // The shift puts the first LBA one past the last: LBAs 10..20 give a shift of 11 and become
    // 21..31, so the two scans cannot share a block.
    const int64_t shift = records.back().Lba + 1 - records.front().Lba;
    for (TScanRecord& record : records) record.Lba += shift;
    return records;
}

// The pair points into the two vectors and copies no records. Both must outlive it and must not be
// resized while it is in use.
TScanPair PairOf(const std::vector<TScanRecord>& old, const std::vector<TScanRecord>& now,
                 const TCategoryBounds& bounds = DefaultBounds) {
    return {old.data(), int32_t(old.size()), now.data(), int32_t(now.size()), bounds};
}

// The change of every new block by its definition: the old block of the same LBA, if any.
std::vector<uint8_t> ChangesByDefinition(const std::vector<TScanRecord>& old, const std::vector<TScanRecord>& now,
                                         const TCategoryBounds& bounds = DefaultBounds) {
    std::map<int64_t, int64_t> oldTimes;
    // If an LBA occurs twice in the old scan, the last time stands.
    for (const TScanRecord& record : old) oldTimes[record.Lba] = record.Time;
    std::vector<uint8_t> changes;
    for (const TScanRecord& record : now) {
        const auto found = oldTimes.find(record.Lba);
        // A block without an old counterpart has no move between categories, so it is OnlyInOne
        // whatever its time is. For the others both times are classified by the same bounds, and
        // the change follows from the two categories, not from the times themselves.
        changes.push_back(uint8_t(found == oldTimes.end() ? TChange::OnlyInOne
                                                          : ChangeOfMove(ClassifyTime(found->second, bounds),
                                                                         ClassifyTime(record.Time, bounds))));
    }
    // There is one change for each new block, in the order of the new scan. The strip and look-up
    // tests rely on this when they use indexes of the new scan here.
    return changes;
}

// OnlyInOne gathers the blocks missing on either side. For old LBAs 0, 8 and new LBAs 8, 16 it is
// 2: block 16 from the walk over the new scan and block 0 from the walk over the old one. The
// common block 8 is counted once, under its change.
TChangeCounts CountsByDefinition(const std::vector<TScanRecord>& old, const std::vector<TScanRecord>& now,
                                 const TCategoryBounds& bounds = DefaultBounds) {
    TChangeCounts counts{};
    for (uint8_t change : ChangesByDefinition(old, now, bounds)) ++counts[change];
    std::map<int64_t, bool> newLbas;
    for (const TScanRecord& record : now) newLbas[record.Lba] = true;
    // The negated look-up adds 1 for an old block that the new scan lacks and 0 for the rest.
    // Common blocks were already counted from the new side and must not be counted again.
    for (const TScanRecord& record : old) counts[size_t(TChange::OnlyInOne)] += !newLbas.count(record.Lba);
    return counts;
}

struct TCase {
    const char* Name;
    std::vector<TScanRecord> Old, New;
    // The verdict expected of PlainlyDifferentDisks, both from the difference and from the
    // comparison.
    bool PlainlyDifferent;
};

std::vector<TCase> Cases() {
    // Long enough for nine full chunks of 512 blocks and a tail of 392, yet below 1 << 15, so that
    // the largest piece size in the tests holds a whole scan.
    const int32_t n = 5000;
    const std::vector<TScanRecord> scan = SampleScan(n, 1);
    // Nested calls run from the inside out, so the ranges closest to the end are changed first and
    // the indexes of the outer calls still mean the blocks of the original scan. The exception is
    // the single block added after index 3: it is inserted last, and shifts the whole slower band
    // by one index against the old scan.
    return {
        {"the same scan", scan, scan, false},
        {"a rescan of other times", scan, SampleScan(n, 2), false},
        {"a band one category slower", scan, Moved(scan, 1200, 1900, +1), false},
        {"a band two categories slower", scan, Moved(scan, 1200, 1900, +2), false},
        {"a few blocks faster", scan, Moved(scan, 3000, 3040, -1), false},
        {"blocks removed at the start, inside and at the end", scan,
         Without(Without(Without(scan, 4900, 5000), 2000, 2300), 0, 50), false},
        {"blocks added", scan, WithAdded(scan, 100, 600), false},
        {"the new scan only half as long", scan, std::vector<TScanRecord>(scan.begin(), scan.begin() + n / 2), false},
        {"another step", scan, Restepped(scan, SampleLba(0), 128), true},
        {"no common LBA", scan, Restepped(scan, SampleLba(0) + 1, 256), true},
        {"one block each", {{63, 1000}}, {{63, 900000}}, false},
        // Where the walk leaves the chunk count: interleaved LBAs, runs only
        // in one log across the edges of the 512-block chunks, short tails.
        {"interleaved, one block in seven in common", scan, Interleaved(Moved(scan, 0, n, +1), 7), false},
        {"interleaved, one block in five in common", Moved(scan, 2000, 3000, -2), Interleaved(scan, 5), false},
        {"interleaved, one block in 600 in common", scan, Interleaved(Moved(scan, 0, n, +2), 600), false},
        {"runs only in the old log at chunk edges", scan,
         Without(Without(Without(Moved(scan, 0, n, +1), 2046, 2049), 1020, 1540), 508, 516), false},
        {"runs only in the new log at chunk edges", Moved(scan, 0, n, -1),
         WithAdded(WithAdded(scan, 1000, 1100), 510, 514), false},
        {"one block added ahead of a slower band", scan, WithAdded(Moved(scan, 600, 2600, +2), 3, 4), false},
        {"the new scan three blocks shorter", scan, std::vector<TScanRecord>(scan.begin(), scan.end() - 3), false},
        {"the old scan three blocks shorter", std::vector<TScanRecord>(scan.begin(), scan.end() - 3), scan, false},
        {"the new scan wholly after the old one", scan, Beyond(scan), true},
        {"the old scan wholly after the new one", Beyond(scan), scan, true},
        {"an empty old scan", {}, scan, true},
    };
}

// Runs one pass with a fresh control and checks on the way that it finished. The default width of
// 97 matters only to tests that look at the strip.
TDifference Difference(const TScanPair& pair, int threads, int32_t chunk, int32_t width = 97) {
    TPassControl control;
    TDifference difference;
    EXPECT_TRUE(ComputeDifference(pair, {width, threads, chunk}, control, difference));
    // The number of chunks announced in advance must equal the number done, whatever the thread
    // count, or progress shown from the two would stop short of the end or run past it.
    EXPECT_EQ(control.ChunksDone, DifferenceChunkCount(pair, {width, threads, chunk}));
    return difference;
}

class ScanDifference : public ::testing::Test {};

TEST_F(ScanDifference, CountsEqualTheComparisonsAndTheDefinitionOnAnyCutOfThePieces) {
    for (const TCase& c : Cases()) {
        const TScanPair pair = PairOf(c.Old, c.New);
        const TChangeCounts expected = CountsByDefinition(c.Old, c.New);
        // The comparison holds a table of moves from category to category. Collapsed to changes,
        // it must give the same totals as the definition, which ties both passes to one reference.
        EXPECT_EQ(ChangeCountsOf(CompareScans(pair.Old, pair.OldCount, pair.New, pair.NewCount, DefaultBounds, 3)),
                  expected)
            << c.Name;
        // Pieces of 1 put an edge at each block, 7 divides neither 512 nor 5000, 512 is the size
        // the edge cases above are built around, and 1 << 15 exceeds the scans. The thread counts
        // must not show in the result either.
        for (int threads : {1, 3, 7})
            for (int32_t chunk : {1, 7, 512, 1 << 15}) {
                const TDifference difference = Difference(pair, threads, chunk);
                EXPECT_EQ(difference.Counts, expected) << c.Name << ", " << threads << " threads, pieces of " << chunk;
                // -1 stands for a log whose LBAs rise throughout, which holds for both sides of
                // each case.
                EXPECT_EQ(difference.OldOutOfOrder, -1);
                EXPECT_EQ(difference.NewOutOfOrder, -1);
            }
    }
}

// The comparison record by record: the walk by LBA it stands for.
TComparison ComparisonByMerge(const std::vector<TScanRecord>& old, const std::vector<TScanRecord>& now) {
    TComparison expected;
    std::vector<TWorseRange> worse;
    // The step is taken from the new scan alone, since it serves only to find where the last block
    // of a worse range ends.
    const TLbaStep step = FindLbaStep(now.data(), int32_t(now.size()));
    bool lastWorse = false;
    // The loop runs until both logs are used up, so the tail of the longer one is still counted,
    // as blocks of one log only.
    for (size_t i = 0, j = 0; i < old.size() || j < now.size();) {
        // The end of the new log is tested first, which keeps now[j] from being read past the end.
        // The same order protects old[i] in the second test.
        if (j == now.size() || (i < old.size() && old[i].Lba < now[j].Lba)) {
            ++expected.OnlyOld;
            ++expected.OldCounts[size_t(ClassifyTime(old[i++].Time, DefaultBounds))];
            // Leaving here keeps lastWorse as it was, so a block present in one log only does not
            // end a range. Two slower common blocks with such a block between them form one range
            // with Blocks = 2.
            continue;
        }
        if (i == old.size() || now[j].Lba < old[i].Lba) {
            ++expected.OnlyNew;
            ++expected.NewCounts[size_t(ClassifyTime(now[j++].Time, DefaultBounds))];
            continue;
        }
        const int was = ClassifyTime(old[i].Time, DefaultBounds), is = ClassifyTime(now[j].Time, DefaultBounds);
        ++expected.Both;
        ++expected.Moves[was][is];
        ++expected.OldCounts[size_t(was)];
        ++expected.NewCounts[size_t(is)];
        // A range opens at the first slower block after a common block that was not slower, or at
        // the first slower block of all. The following ones only extend it: the ends move on, the
        // count grows and the two maxima are kept separately, so they may come from different
        // blocks.
        if (is > was) {
            ++expected.WorseBlocks;
            if (!lastWorse) worse.push_back({now[j].Lba, now[j].Lba, 0, 0, 0, 0});
            TWorseRange& range = worse.back();
            range.LastLba = now[j].Lba;
            range.EndLba = EndLbaOf(now[j].Lba, step);
            ++range.Blocks;
            range.OldMaxTime = std::max(range.OldMaxTime, old[i].Time);
            range.NewMaxTime = std::max(range.NewMaxTime, now[j].Time);
        }
        // Set only for common blocks, and after the range was updated, because the test above
        // needs the state of the previous common block.
        lastWorse = is > was;
        ++i;
        ++j;
    }
    // Copied only now, since the last range could grow until the walk ended.
    for (const TWorseRange& range : worse) expected.Worse.push_back(range);
    return expected;
}

TEST_F(ScanDifference, TheComparisonOfTheCompareCommandIsTheWalkRecordByRecord) {
    for (const TCase& c : Cases()) {
        const TComparison expected = ComparisonByMerge(c.Old, c.New);
        for (int threads : {1, 3}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const TComparison got = CompareScans(c.Old.data(), int32_t(c.Old.size()), c.New.data(),
                                                 int32_t(c.New.size()), DefaultBounds, threads);
            EXPECT_EQ(got.Both, expected.Both) << c.Name;
            EXPECT_EQ(got.OnlyOld, expected.OnlyOld) << c.Name;
            EXPECT_EQ(got.OnlyNew, expected.OnlyNew) << c.Name;
            for (int was = 0; was < CategoryCount; ++was)
                for (int is = 0; is < CategoryCount; ++is)
                    EXPECT_EQ(got.Moves[was][is], expected.Moves[was][is]) << c.Name << ", " << was << " to " << is;
            EXPECT_EQ(got.OldCounts, expected.OldCounts) << c.Name;
            EXPECT_EQ(got.NewCounts, expected.NewCounts) << c.Name;
            EXPECT_EQ(got.WorseBlocks, expected.WorseBlocks) << c.Name;
            // The loop below indexes both lists by r, so the test has to stop here if their
            // lengths differ.
            ASSERT_EQ(got.Worse.size(), expected.Worse.size()) << c.Name;
            for (size_t r = 0; r < got.Worse.size(); ++r) {
                const TWorseRange &a = got.Worse[r], &b = expected.Worse[r];
                EXPECT_EQ(std::tie(a.FirstLba, a.LastLba, a.EndLba, a.Blocks, a.OldMaxTime, a.NewMaxTime),
                          std::tie(b.FirstLba, b.LastLba, b.EndLba, b.Blocks, b.OldMaxTime, b.NewMaxTime))
                    << c.Name << ", range " << r;
            }
        }
    }
}

TEST_F(ScanDifference, PlainlyDifferentDisksAreTheOnesWithoutCommonLbasOrWithAnotherStep) {
    for (const TCase& c : Cases()) {
        const TDifference difference = Difference(PairOf(c.Old, c.New), 3, 512);
        EXPECT_EQ(PlainlyDifferentDisks(difference), c.PlainlyDifferent) << c.Name;
        // zelkstat's compare, from its own pass, says the same.
        const TComparison comparison =
            CompareScans(c.Old.data(), int32_t(c.Old.size()), c.New.data(), int32_t(c.New.size()), DefaultBounds, 3);
        // The verdict needs no more than the number of common blocks and the two steps, so the
        // comparison can supply it without its moves or ranges.
        EXPECT_EQ(PlainlyDifferentDisks({comparison.Both, comparison.OldStep, comparison.NewStep}), c.PlainlyDifferent)
            << c.Name;
        // A scan of one block has no neighbours and so no distance to take a step from.
        if (c.New.size() > 1) {
            EXPECT_EQ(difference.NewStep.Step, FindLbaStep(c.New.data(), int32_t(c.New.size())).Step) << c.Name;
        }
    }
}

TEST_F(ScanDifference, CountsEqualWhatTheCompareCommandPrints) {
    const std::vector<TScanRecord> old = SampleScan(3000, 1);
    // With 100 blocks removed and 10 added, the tool should print 100 as only_old and 10 as
    // only_new, and the difference should show 110 blocks as OnlyInOne.
    const std::vector<TScanRecord> now =
        WithAdded(Without(Moved(Moved(old, 100, 400, +2), 900, 1000, -1), 2000, 2100), 10, 20);
    TScratchDir dir;
    const TToolRun run =
        RunTool({"compare", "--format", "json", WriteLog(dir, "old.bin", old), WriteLog(dir, "new.bin", now)});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const auto printed = nlohmann::json::parse(run.Out);
    TChangeCounts fromPrinted{};
    // Rows of the printed table are old categories and columns new ones. Swapping them would turn
    // slower blocks into faster ones, and the unequal bands above would expose it.
    for (int was = 0; was < CategoryCount; ++was)
        for (int is = 0; is < CategoryCount; ++is)
            fromPrinted[size_t(ChangeOfMove(was, is))] += printed["moves"][size_t(was)][size_t(is)].get<int64_t>();
    fromPrinted[size_t(TChange::OnlyInOne)] = printed["only_old"].get<int64_t>() + printed["only_new"].get<int64_t>();
    EXPECT_EQ(Difference(PairOf(old, now), 4, 256).Counts, fromPrinted);
}

TEST_F(ScanDifference, TheStripShowsTheWorstChangeOfEachGroup) {
    for (const TCase& c : Cases()) {
        const std::vector<uint8_t> changes = ChangesByDefinition(c.Old, c.New);
        // Width 1 squeezes the scan into one group, while 7000 exceeds the number of blocks in any
        // of the cases.
        for (int32_t width : {1, 97, 5000, 7000}) {
            const int32_t group = StripGroupSize(int32_t(c.New.size()), width);
            std::vector<uint8_t> expected;
            // The worst change of a group is the largest value, so this relies on the order of
            // TChange. The last group may be short: with groups of 300, the one from 4800 ends at
            // 5000 and not at 5100.
            for (size_t begin = 0; begin < changes.size(); begin += size_t(group))
                expected.push_back(
                    *std::max_element(changes.begin() + long(begin),
                                      changes.begin() + long(std::min(changes.size(), begin + size_t(group)))));
            // Pieces of 300 blocks need not end where groups end, so a group may be put together
            // from more than one piece.
            const TDifference difference = Difference(PairOf(c.Old, c.New), 3, 300, width);
            EXPECT_EQ(difference.StripGroup, group);
            EXPECT_EQ(difference.Strip, expected) << c.Name << ", width " << width;
        }
    }
}

TEST_F(ScanDifference, LookUpGivesEachBlocksChangeFromAnyFirstBlock) {
    for (const TCase& c : Cases()) {
        const TScanPair pair = PairOf(c.Old, c.New);
        const std::vector<uint8_t> changes = ChangesByDefinition(c.Old, c.New);
        // For a new scan of one block these are 0, 1, 0 and 0. Starting from 1 leaves a count of
        // 0, so an empty look-up right at the end is covered too.
        for (int32_t first : {0, 1, pair.NewCount / 3, pair.NewCount - 1}) {
            // Cut at the end of the scan: of 5000 blocks, the look-up from 1666 takes 700 and the
            // one from 4999 takes a single block.
            const int32_t count = std::min(pair.NewCount - first, 700);
            std::vector<uint8_t> looked(static_cast<size_t>(count));
            LookUpChanges(pair, first, count, looked.data());
            EXPECT_EQ(looked, std::vector<uint8_t>(changes.begin() + first, changes.begin() + first + count))
                << c.Name << " from " << first;
        }
    }
}

TEST_F(ScanDifference, SearchFindsTheNextBlockOfAChangeAndWrapsOnce) {
    std::vector<TScanRecord> old = SampleScan(1000, 1);
    // All blocks start in category 2, so that +2 and -1 are not clamped and nothing but the bands
    // below differs.
    for (int32_t i = 0; i < 1000; ++i) old[size_t(i)].Time = TimeOfCategory[2];
    // 300..309 two categories slower, 700..704 faster, and block 501 of the new scan is new.
    const std::vector<TScanRecord> now = WithAdded(Moved(Moved(old, 300, 310, +2), 700, 705, -1), 500, 501);
    const TScanPair pair = PairOf(old, now);
    // Start and Found are indexes in the new scan. The block added at 501 moves the faster band
    // from 700..704 to 701..705.
    struct TRow {
        int32_t Start;
        TChange Change;
        int32_t Found;
    };
    // The search includes its starting block, so 300 finds 300 and 705 finds 705. One past a band
    // it goes round: 310 comes back to 300, 502 to 501 and 706 to 701.
    const TRow rows[] = {
        {0, TChange::MuchSlower, 300}, {300, TChange::MuchSlower, 300}, {310, TChange::MuchSlower, 300},
        {0, TChange::OnlyInOne, 501},  {502, TChange::OnlyInOne, 501},  {0, TChange::Faster, 701},
        {705, TChange::Faster, 705},   {706, TChange::Faster, 701},     {0, TChange::Same, 0},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(FindChange(pair, row.Start, row.Change), row.Found) << row.Start << " " << int(row.Change);
    // The search ends with -1 after one full round instead of circling on when no block has the
    // change.
    EXPECT_EQ(FindChange(PairOf(old, old), 400, TChange::Slower), -1);
}

TEST_F(ScanDifference, ALogThatDoesNotRiseIsNamedWithItsFirstPlaceOutOfOrder) {
    std::vector<TScanRecord> old = SampleScan(3000, 1), now = old;
    // The reported place is the first record whose LBA is not above the one before it. After the
    // swap record 1500 holds the larger LBA, so 1501 is named; in the new log the swap of the last
    // two names 2999.
    std::swap(old[1500], old[1501]);
    std::swap(now[2999], now[2998]);
    // The first place must come out the same however the log is cut, even if pieces finish in
    // another order.
    for (int32_t chunk : {1, 100, 1 << 15}) {
        const TDifference difference = Difference(PairOf(old, now), 3, chunk);
        EXPECT_EQ(difference.OldOutOfOrder, 1501) << chunk;
        EXPECT_EQ(difference.NewOutOfOrder, 2999) << chunk;
    }
}

// Logs of one step throughout that still do not rise: a step that wraps
// past the largest LBA, and a step down.
TEST_F(ScanDifference, ALogOfOneStepThatWrapsOrFallsDoesNotRise) {
    struct TCase {
        const char* Name;
        int64_t FirstLba, Step;
        int32_t OutOfOrder;
    };
    // In the first row record 999 has LBA INT64_MAX - 5, and the next step of 256 wraps to
    // INT64_MIN + 250, so 1000 is the first out of order. An equal LBA does not count as rising,
    // hence 1 for the step of 0.
    const TCase cases[] = {
        {"wraps at 1000", INT64_MAX - 999 * 256 - 5, 256, 1000},
        {"falls", 1000000, -256, 1},
        {"stays", 5, 0, 1},
    };
    const std::vector<TScanRecord> old = SampleScan(3000, 1);
    for (const TCase& c : cases) {
        std::vector<TScanRecord> now = old;
        // Computed unsigned because signed overflow is undefined in C++. Modulo 2^64 the step of
        // -256 still counts down correctly.
        for (size_t i = 0; i < now.size(); ++i) now[i].Lba = int64_t(uint64_t(c.FirstLba) + uint64_t(c.Step) * i);
        for (int32_t chunk : {100, 1 << 15})
            EXPECT_EQ(Difference(PairOf(old, now), 3, chunk).NewOutOfOrder, c.OutOfOrder) << c.Name << " " << chunk;
    }
}

// One step from below zero whose span passes the largest LBA, though the last LBA does not: it rises.
TEST_F(ScanDifference, ALogOfOneHugeStepFromBelowZeroRises) {
    // The step is 2^62 and the span 2^63, one more than INT64_MAX. Step times count therefore
    // overflows 64 signed bits, although each LBA fits.
    const std::vector<TScanRecord> log = Records({-(int64_t(1) << 62), 0, int64_t(1) << 62}, {1000, 5000, 20000});
    const TDifference difference = Difference(PairOf(log, log), 1, 100);
    EXPECT_EQ(difference.OldOutOfOrder, -1);
    EXPECT_EQ(difference.NewOutOfOrder, -1);
    EXPECT_EQ(difference.Both, 3);
    EXPECT_EQ(difference.Counts[size_t(TChange::Same)], 3);
}

TEST_F(ScanDifference, TheCountsFollowTheBoundsOfNowAndACancelledPassSaysSo) {
    const std::vector<TScanRecord> old = SampleScan(2000, 1), now = SampleScan(2000, 2);
    // All five finite bounds lie below the first default one of 3000 us, so counts made with the
    // default bounds would not pass for these.
    const TCategoryBounds bounds = {100, 200, 300, 400, 500, INT64_MAX};
    EXPECT_EQ(Difference(PairOf(old, now, bounds), 2, 64).Counts, CountsByDefinition(old, now, bounds));
    TPassControl control;
    // Set before the pass begins, so it must return false however early it looks at the flag. What
    // is left in difference is not examined.
    control.Cancelled = true;
    TDifference difference;
    EXPECT_FALSE(ComputeDifference(PairOf(old, now), {100, 2, 64}, control, difference));
}

}  // namespace
