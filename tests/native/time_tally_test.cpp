/*
 * Checks the counting of record times above five keys against a reference that applies the
 * definition directly. The plain form is checked in every run, and the wide one only where
 * WideTallyAvailable says it can run. Further tests cover records at an odd address, counts that
 * start above zero, and the joint pass that also returns the slowest time. The joint pass is
 * compared with the two separate plain passes, not with the reference.
 */
#include "time_tally.h"

#include <gtest/gtest.h>

#include <vector>

#include "sample_log.h"
#include "strip_columns.h"

namespace {

// The tally by definition, one record and one key at a time.
std::vector<uint64_t> Expected(const std::vector<TScanRecord>& records, const int64_t (&keys)[TallyKeys]) {
    // The comparison is strict, so a time equal to a key is not counted for it.
    std::vector<uint64_t> above(TallyKeys, 0);
    for (const TScanRecord& record : records)
        for (int k = 0; k < TallyKeys; ++k) above[k] += record.Time > keys[k];
    return above;
}

TEST(TallyTimesAbove, BothFormsCountTimesAboveEachKeyForEveryLength) {
    std::vector<TScanRecord> all;
    for (int64_t i = 0; i < 1000; ++i) all.push_back({i, SampleTime(7, i)});
    // The extremes sit at indices 3 to 5, so they fall on both sides of the first four-record
    // step. INT64_MIN is above no key, not even the key INT64_MIN, while INT64_MAX is above
    // INT64_MAX - 1 but not above itself.
    all[3].Time = INT64_MIN;
    all[4].Time = INT64_MAX;
    all[5].Time = -1;
    const int64_t keySets[][TallyKeys] = {
        {3000, 10000, 50000, 150000, 500000},
        {INT64_MIN, -1, 0, INT64_MAX - 1, INT64_MAX},
        {-1000, -1000, 3000, 3000, 3000},
    };
    for (const auto& keys : keySets) {
        // Every tail length of the four-record steps, and a long run.
        for (size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000}) {
            const std::vector<TScanRecord> records(all.begin(), all.begin() + length);
            const std::vector<uint64_t> expected = Expected(records, keys);
            // Fresh zeroed arrays for each length keep counts of a shorter run out of the
            // comparison.
            uint64_t plain[TallyKeys] = {}, wide[TallyKeys] = {};
            TallyTimesAbovePlain(records.data(), int32_t(length), keys, plain);
            EXPECT_EQ(std::vector<uint64_t>(plain, plain + TallyKeys), expected) << length;
            if (!WideTallyAvailable()) continue;  // the wide form would not run here
            TallyTimesAboveWide(records.data(), int32_t(length), keys, wide);
            EXPECT_EQ(std::vector<uint64_t>(wide, wide + TallyKeys), expected) << length;
        }
    }
}

TEST(TallyTimesAbove, ReadsRecordsAtAnyAlignment) {
    // Three spare bytes in front put the records at an offset no 8-byte field is aligned to. Nine
    // records make two four-record steps and a tail of one.
    std::vector<uint8_t> bytes(3 + 9 * sizeof(TScanRecord));
    auto* records = reinterpret_cast<TScanRecord*>(bytes.data() + 3);
    for (int i = 0; i < 9; ++i) records[i] = {i, i * 1000};
    const int64_t keys[TallyKeys] = {0, 2000, 4000, 6000, 8000};
    uint64_t above[TallyKeys] = {};
    TallyTimesAbove(records, 9, keys, above);
    // The times are 0, 1000 and so on to 8000. Key 0 has eight times above it and key 2000 has
    // six, 3000 to 8000; key 8000 has none, as the last time only equals it.
    EXPECT_EQ(std::vector<uint64_t>(above, above + TallyKeys), (std::vector<uint64_t>{8, 6, 4, 2, 0}));
}

TEST(TallyTimesAbove, AddsToWhatIsAlreadyThere) {
    const TScanRecord records[] = {{0, 5}};
    const int64_t keys[TallyKeys] = {0, 0, 0, 0, 10};
    uint64_t above[TallyKeys] = {1, 1, 1, 1, 1};
    TallyTimesAbove(records, 1, keys, above);
    // The time 5 is above the four zero keys, which go from 1 to 2, but not above 10, whose count
    // keeps its 1.
    EXPECT_EQ(std::vector<uint64_t>(above, above + TallyKeys), (std::vector<uint64_t>{2, 2, 2, 2, 1}));
}

// The joint pass gives what the tally and the slowest-time pass give apart,
// in both forms, for every length around the four-record step.
TEST(TallyTimesAboveAndSlowest, EqualsTheTallyAndTheSlowestApart) {
    std::vector<TScanRecord> records(1003);
    for (size_t i = 0; i < records.size(); ++i) records[i] = {int64_t(i), SampleTime(7, int64_t(i)) - 40000};
    const int64_t keys[TallyKeys] = {-1, 3000, 10000, 50000, 500000};
    // 1003 is 250 steps of four and a tail of three. Length 0 checks that the joint pass returns
    // the same value for no records as the slowest-time pass does.
    for (size_t length : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(8), size_t(1003)}) {
        uint64_t expected[TallyKeys] = {};
        TallyTimesAbovePlain(records.data(), int32_t(length), keys, expected);
        const int64_t slowest = SlowestTimePlain(records.data(), records.data() + length);
        uint64_t plain[TallyKeys] = {}, wide[TallyKeys] = {};
        EXPECT_EQ(TallyTimesAboveAndSlowestPlain(records.data(), int32_t(length), keys, plain), slowest) << length;
        EXPECT_EQ(std::vector<uint64_t>(plain, plain + TallyKeys), std::vector<uint64_t>(expected, expected + TallyKeys));
        if (!WideTallyAvailable()) continue;
        EXPECT_EQ(TallyTimesAboveAndSlowestWide(records.data(), int32_t(length), keys, wide), slowest) << length;
        EXPECT_EQ(std::vector<uint64_t>(wide, wide + TallyKeys), std::vector<uint64_t>(expected, expected + TallyKeys));
    }
}

}  // namespace
