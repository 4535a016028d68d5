#include "open_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "sample_log.h"
#include "strip_columns.h"

namespace {

std::vector<TScanRecord> SampleRecords(int64_t count) {
    std::vector<TScanRecord> records(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) records[size_t(i)] = {SampleLba(i), SampleTime(3, i)};
    return records;
}

// Reads by copying, as a reader of a file does.
TRecordReader CopyingReader(const std::vector<TScanRecord>& records) {
    return [&records](int64_t begin, int32_t count, TScanRecord* buffer) {
        std::memcpy(buffer, records.data() + begin, size_t(count) * sizeof(TScanRecord));
        return buffer;
    };
}

struct TPassCase {
    int32_t Records;
    int32_t Width;
    int64_t MinChunk;
    int Threads;
    TCategoryBounds Bounds;
};

class OpenPassTest : public testing::TestWithParam<TPassCase> {};

// The counts CountCategories gives and the columns ClassifyStripColumns
// gives, both on one thread, are the reference.
TEST_P(OpenPassTest, EqualsTheOneThreadCountsAndStrip) {
    const TPassCase c = GetParam();
    std::vector<TScanRecord> records = SampleRecords(c.Records);
    // Times on the bounds and below zero, where the rules are easiest to get wrong.
    for (size_t i = 0; i < records.size(); i += 97) records[i].Time = c.Bounds[i % 5];
    for (size_t i = 5; i < records.size(); i += 89) records[i].Time = -int64_t(i);

    TCategoryTally reference = StartCategoryTally(c.Bounds);
    TallyCategories(reference, records.data(), c.Records);
    std::vector<uint8_t> columns(size_t(c.Width) + 1, 0xEE);
    const int32_t columnCount = ClassifyStripColumns(records.data(), c.Records, c.Width, c.Bounds, columns.data());

    const TOpenPassPlan plan = PlanOpenPass(c.Records, c.Width, c.MinChunk);
    EXPECT_EQ(plan.ChunkRecords % plan.GroupSize, 0) << "a chunk holds whole groups";
    TOpenPass pass(plan, StartCategoryTally(c.Bounds));
    pass.Run(CopyingReader(records), c.Threads);

    EXPECT_TRUE(pass.Done());
    EXPECT_EQ(pass.Counts(), CategoryCountsOf(reference));
    EXPECT_EQ(pass.RecordsDone(), c.Records);
    ASSERT_EQ(pass.FinishedColumns(), columnCount);
    EXPECT_EQ(std::vector<uint8_t>(pass.Columns(), pass.Columns() + columnCount),
              std::vector<uint8_t>(columns.begin(), columns.begin() + columnCount));
}

// Each column's records per category, as CountStripColumns gives them on one thread.
TEST_P(OpenPassTest, CountsEachColumnsRecordsPerCategory) {
    const TPassCase c = GetParam();
    std::vector<TScanRecord> records = SampleRecords(c.Records);
    for (size_t i = 0; i < records.size(); i += 97) records[i].Time = c.Bounds[i % 5];
    std::vector<TStripColumn> reference(size_t(c.Width) + 1);
    const int32_t columnCount = CountStripColumns(records.data(), c.Records, c.Width, c.Bounds, reference.data());

    TOpenPass pass(PlanOpenPass(c.Records, c.Width, c.MinChunk), StartCategoryTally(c.Bounds));
    pass.Run(CopyingReader(records), c.Threads);
    ASSERT_EQ(pass.FinishedColumns(), columnCount);
    for (int32_t x = 0; x < columnCount; ++x)
        ASSERT_EQ(0, std::memcmp(pass.StripColumns()[x].Count, reference[size_t(x)].Count, sizeof reference[0].Count))
            << "column " << x;
}

constexpr TCategoryBounds Negative = {-5000, -1, 0, 7, 150000, INT64_MAX};
constexpr TCategoryBounds Falling = {50000, 10000, 3000, 150000, 100, INT64_MAX};  // hidden categories

INSTANTIATE_TEST_SUITE_P(
    Table, OpenPassTest,
    testing::Values(TPassCase{0, 600, 64, 3, DefaultBounds}, TPassCase{1, 600, 64, 2, DefaultBounds},
                    TPassCase{599, 600, 64, 7, DefaultBounds}, TPassCase{601, 600, 64, 7, Negative},
                    // Chunk edges: exactly one chunk, one past it, one short of two.
                    TPassCase{4096, 1000, 4096, 3, DefaultBounds}, TPassCase{4097, 1000, 4096, 3, Falling},
                    TPassCase{8191, 1000, 4096, 2, Negative},
                    // Groups larger than a chunk's minimum, and a last group short of the rest.
                    TPassCase{100003, 7, 4096, 7, DefaultBounds}, TPassCase{(1 << 20) + 3, 613, 65536, 1, Falling},
                    TPassCase{(1 << 20) + 3, 613, 65536, 7, Negative}, TPassCase{(1 << 20) + 3, 1, 65536, 3, DefaultBounds},
                    TPassCase{5000, 0, 64, 3, DefaultBounds}));

TEST(OpenPass, ProgressIsTheDoneChunksAndTheirFinishedPrefix) {
    const int32_t count = 40000;
    const std::vector<TScanRecord> records = SampleRecords(count);
    const TOpenPassPlan plan = PlanOpenPass(count, 100, 4000);  // groups of 400, chunks of 4000: 10 chunks
    ASSERT_EQ(plan.Chunks, 10);
    TOpenPass pass(plan, StartCategoryTally(DefaultBounds));
    // One thread takes the chunks in order; the reader cancels in the fourth,
    // which still ends (one piece), and no chunk is taken after it.
    pass.Run(
        [&](int64_t begin, int32_t, TScanRecord*) {
            if (begin >= 3 * plan.ChunkRecords) pass.Control().Cancelled = true;
            return records.data() + begin;
        },
        1);
    EXPECT_FALSE(pass.Done());
    EXPECT_EQ(pass.RecordsDone(), 4 * plan.ChunkRecords);
    TCategoryTally reference = StartCategoryTally(DefaultBounds);
    TallyCategories(reference, records.data(), int32_t(4 * plan.ChunkRecords));
    EXPECT_EQ(pass.Counts(), CategoryCountsOf(reference));
    std::vector<uint8_t> columns(100);
    ClassifyStripColumns(records.data(), count, 100, DefaultBounds, columns.data());
    ASSERT_EQ(pass.FinishedColumns(), 40);
    EXPECT_EQ(std::vector<uint8_t>(pass.Columns(), pass.Columns() + 40),
              std::vector<uint8_t>(columns.begin(), columns.begin() + 40));
}

TEST(OpenPass, AFailedReadStopsThePassAndIsRethrown) {
    const std::vector<TScanRecord> records = SampleRecords(100000);
    TOpenPass pass(PlanOpenPass(100000, 600, 4096), StartCategoryTally(DefaultBounds));
    EXPECT_THROW(pass.Run(
                     [&](int64_t begin, int32_t, TScanRecord*) -> const TScanRecord* {
                         if (begin >= 50000) throw std::runtime_error("read failed");
                         return records.data() + begin;
                     },
                     3),
                 std::runtime_error);
    EXPECT_FALSE(pass.Done());
    EXPECT_LT(pass.RecordsDone(), 100000);
}

}  // namespace
