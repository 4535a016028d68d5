// The slow list's look at a block: both forms against the definition.
#include "block_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "sample_log.h"
#include "time_tally.h"

namespace {

TBlockScan Expected(const std::vector<TScanRecord>& records, int64_t over, uint64_t step, uint64_t previous) {
    TBlockScan scan;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Time > over) scan.SlowGroups |= uint64_t(1) << (i / ScanGroupRecords);
        if (uint64_t(records[i].Lba) != previous + step) scan.Steady = false;
        previous = uint64_t(records[i].Lba);
    }
    return scan;
}

TEST(ScanBlock, BothFormsFindTheSlowGroupsAndTheSteadyStepForEveryLength) {
    const uint64_t step = 256, start = uint64_t(INT64_MAX) - 5000;  // the LBAs wrap past INT64_MAX
    std::vector<TScanRecord> all;
    for (int64_t i = 0; i < ScanBlockRecords; ++i)
        all.push_back({int64_t(start + uint64_t(i + 1) * step), SampleTime(3, i)});
    all[17].Time = INT64_MIN;
    all[18].Time = INT64_MAX;
    struct TCase {
        int64_t Over;
        int32_t WrongStepAt;  // -1: none
    };
    const TCase cases[] = {{150000, -1}, {150000, 0}, {150000, 6}, {-1, -1}, {INT64_MAX, 1023}, {INT64_MIN, 13}};
    for (const TCase& c : cases) {
        std::vector<TScanRecord> block = all;
        if (c.WrongStepAt >= 0) block[size_t(c.WrongStepAt)].Lba += 1;
        for (int32_t length : {0, 1, 3, 4, 5, 15, 16, 17, 18, 19, 100, ScanBlockRecords}) {
            if (c.WrongStepAt >= length) continue;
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
