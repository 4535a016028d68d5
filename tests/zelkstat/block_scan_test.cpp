// The slow list's look at a block: both forms against the definition.
#include "block_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sample_log.h"
#include "time_tally.h"

namespace {

// Gives the answer both forms are held to, one record at a time: bit g of SlowGroups is set if a
// record of group g is over the limit, and Steady survives only if every LBA is the one before it
// plus the step. The first record is checked against the previous LBA passed in. No records give a
// default TBlockScan.
TBlockScan Expected(const std::vector<TScanRecord>& records, int64_t over, uint64_t step, uint64_t previous) {
    TBlockScan scan;
    for (size_t i = 0; i < records.size(); ++i) {
        // Strictly over: a time equal to the limit is not slow, so a limit of INT64_MAX marks
        // nothing. The 1 is widened before the shift because a 32-bit one has no bit for group 32
        // and up.
        if (records[i].Time > over) scan.SlowGroups |= uint64_t(1) << (i / ScanGroupRecords);
        // Compared as unsigned, where the sum may wrap; a signed sum past INT64_MAX would be
        // undefined.
        if (uint64_t(records[i].Lba) != previous + step) scan.Steady = false;
        // Moves on to the LBA found, not the one expected, so one shifted record is off the step
        // twice: at itself and at the record after it.
        previous = uint64_t(records[i].Lba);
    }
    return scan;
}

TEST(ScanBlock, BothFormsFindTheSlowGroupsAndTheSteadyStepForEveryLength) {
    // Record i lies at start + (i + 1) * 256. Record 18 is 4864 past the start and still fits;
    // record 19, at 5120, is the first to turn negative as int64_t, so length 19 stops just before
    // the wrap and 100 crosses it.
    const uint64_t step = 256, start = uint64_t(INT64_MAX) - 5000;  // the LBAs wrap past INT64_MAX
    std::vector<TScanRecord> all;
    for (int64_t i = 0; i < ScanBlockRecords; ++i)
        all.push_back({int64_t(start + uint64_t(i + 1) * step), SampleTime(3, i)});
    // The two extreme times sit at 17 and 18 so that lengths 17, 18 and 19 take in neither, the
    // first, and both.
    all[17].Time = INT64_MIN;
    all[18].Time = INT64_MAX;
    struct TCase {
        int64_t Over;
        int32_t WrongStepAt;  // -1: none
    };
    // With a limit of INT64_MIN every record but 17 is slow, as 17 equals the limit. The wrong
    // step at 1023 is reached by the full block alone.
    const TCase cases[] = {{150000, -1}, {150000, 0}, {150000, 6}, {-1, -1}, {INT64_MAX, 1023}, {INT64_MIN, 13}};
    for (const TCase& c : cases) {
        std::vector<TScanRecord> block = all;
        if (c.WrongStepAt >= 0) block[size_t(c.WrongStepAt)].Lba += 1;
        for (int32_t length : {0, 1, 3, 4, 5, 15, 16, 17, 18, 19, 100, ScanBlockRecords}) {
            if (c.WrongStepAt >= length) continue;
            // Copied to exactly this length, so a form that reads on past the end leaves the
            // vector instead of quietly finding the next good record.
            const std::vector<TScanRecord> records(block.begin(), block.begin() + length);
            const TBlockScan expected = Expected(records, c.Over, step, start);
            const TBlockScan plain = ScanBlockPlain(records.data(), length, c.Over, step, start);
            EXPECT_EQ(plain.SlowGroups, expected.SlowGroups) << length << " over " << c.Over;
            EXPECT_EQ(plain.Steady, expected.Steady) << length << " wrong at " << c.WrongStepAt;
            if (!WideTallyAvailable()) continue;  // the wide form would not run here
            const TBlockScan wide = ScanBlockWide(records.data(), length, c.Over, step, start);
            EXPECT_EQ(wide.SlowGroups, expected.SlowGroups) << length << " over " << c.Over;
            EXPECT_EQ(wide.Steady, expected.Steady) << length << " wrong at " << c.WrongStepAt;
        }
    }
}

}  // namespace

namespace {

// The reference for records [begin, size): extremes, sums and step, with previous standing for the
// LBA just before begin.
TBlockStats ExpectedStats(const std::vector<TScanRecord>& records, int32_t begin, uint64_t step, uint64_t previous) {
    TBlockStats stats;
    for (size_t i = size_t(begin); i < records.size(); ++i) {
        const int64_t time = records[i].Time;
        stats.Min = std::min(stats.Min, time);
        stats.Max = std::max(stats.Max, time);
        // Each time is split as high * 2^32 + low, with low unsigned and high keeping the sign.
        // For -3, low is 4294967293 and high is -1, which add up to -3 again. The high halves are
        // summed modulo 2^64, so negative ones need no special case.
        stats.SumLow += uint32_t(time);
        stats.SumHigh += uint64_t(time >> 32);
        if (uint64_t(records[i].Lba) != previous + step) stats.Steady = false;
        previous = uint64_t(records[i].Lba);
    }
    return stats;
}

void ExpectStats(const TBlockStats& got, const TBlockStats& expected, const char* form, int32_t begin, size_t end) {
    EXPECT_EQ(got.Min, expected.Min) << form << " [" << begin << ", " << end << ")";
    EXPECT_EQ(got.Max, expected.Max) << form << " [" << begin << ", " << end << ")";
    EXPECT_EQ(got.SumLow, expected.SumLow) << form << " [" << begin << ", " << end << ")";
    EXPECT_EQ(got.SumHigh, expected.SumHigh) << form << " [" << begin << ", " << end << ")";
    EXPECT_EQ(got.Steady, expected.Steady) << form << " [" << begin << ", " << end << ")";
}

TEST(BlockStats, BothFormsGiveTheExtremesTheSumsAndTheStepForEveryPlace) {
    const uint64_t step = 256;
    std::vector<TScanRecord> all;
    for (int64_t i = 0; i < 300; ++i) all.push_back({int64_t(uint64_t(i) * step), SampleTime(5, i)});
    all[7].Time = INT64_MIN;
    all[8].Time = INT64_MAX;
    all[9].Time = -3;
    struct TCase {
        int32_t Begin;
        int32_t BreakAt;  // -1: none; else this record's LBA is the one before's (off the step)
    };
    const TCase cases[] = {{0, -1}, {1, -1}, {5, -1}, {0, 0}, {0, 1}, {0, 3}, {2, 6}, {1, 299}, {3, 150}};
    for (const TCase& c : cases) {
        std::vector<TScanRecord> records = all;
        // Repeating the LBA before makes a step of 0: with BreakAt 3, record 3 gets 512 instead of
        // 768, and record 4 at 1024 is then off the step too.
        if (c.BreakAt > 0) records[size_t(c.BreakAt)].Lba = records[size_t(c.BreakAt) - 1].Lba;
        if (c.BreakAt == 0) records[0].Lba = 12345;  // off the step from the previous LBA given
        for (size_t end :
             {size_t(c.Begin) + 1, size_t(c.Begin) + 4, size_t(c.Begin) + 5, size_t(c.Begin) + 9, size_t(300)}) {
            if (c.BreakAt >= int32_t(end)) continue;
            const std::vector<TScanRecord> part(records.begin(), records.begin() + end);
            // From record 0 there is no LBA before, so one is made up: 0 - 256 wraps, and adding
            // the step gives 0, the LBA of record 0.
            const uint64_t previous = c.Begin > 0 ? uint64_t(part[size_t(c.Begin) - 1].Lba) : uint64_t(0) - step;
            const TBlockStats expected = ExpectedStats(part, c.Begin, step, previous);
            ExpectStats(BlockStatsPlain(part.data(), c.Begin, int32_t(end), step, previous), expected, "plain",
                        c.Begin, end);
            if (!WideTallyAvailable()) continue;  // the wide form would not run here
            ExpectStats(BlockStatsWide(part.data(), c.Begin, int32_t(end), step, previous), expected, "wide",
                        c.Begin, end);
        }
    }
}

// The extremes of a block with unreadable blocks are made those of its read
// ones, after either form.
TEST(BlockStats, LeaveOutUnreadableGivesTheReadBlocksExtremes) {
    const int64_t U = UnreadableBlockTime;
    const struct {
        std::vector<int64_t> Times;
        int64_t ReadMin, ReadMax;
    } cases[] = {
        {{5, U, 7, 2, 9, U, U, 1, 3}, 1, 9},
        {{U, U, U, U, U}, INT64_MAX, INT64_MIN},  // none read
        {{U, U, U, U, -4}, -4, -4},
        {{U, U - 1, U + 1, U}, U - 1, U + 1},      // neither extreme is the unreadable time
        {{U, U + 7, U, U, U, U, U, U, U + 2}, U + 2, U + 7},  // the least is
        {{U, U, U, U, U, U, U, U, 6}, 6, 6},
    };
    for (const auto& c : cases) {
        std::vector<TScanRecord> records;
        for (size_t i = 0; i < c.Times.size(); ++i) records.push_back({int64_t(i * 8), c.Times[i]});
        const int32_t end = int32_t(records.size());
        for (const bool wide : {false, true}) {
            if (wide && !WideTallyAvailable()) continue;  // the wide form would not run here
            const char* form = wide ? "wide" : "plain";
            TBlockStats stats = (wide ? BlockStatsWide : BlockStatsPlain)(records.data(), 0, end, 8, uint64_t(-8));
            // Works on the finished stats in place, so it has to follow the scan. In the
            // nine-record case the least time goes from U to U + 2, found only in the last record,
            // while the greatest stays U + 7.
            LeaveOutUnreadable(records.data(), 0, end, stats);
            EXPECT_EQ(stats.Min, c.ReadMin) << form << ", " << end << " records";
            EXPECT_EQ(stats.Max, c.ReadMax) << form << ", " << end << " records";
        }
    }
}

}  // namespace
