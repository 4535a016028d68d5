// zelkstat slow: ranges by threshold and gap, and the bad-block list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zelkstat_fixture.h"

namespace {

// Records 1, 2, 4 and 7 are slower than 50 ms; 60 ms is exactly on a threshold of 60.
const std::vector<int64_t> SlowTimes = {1000, 60000, 70000, 1000, 80000, 1000, -5, 90000};
// Record i lies at LBA 8 * i, so the slow records 1, 2, 4 and 7 start at 8, 16, 32 and 56.
std::vector<TScanRecord> EightRecords() { return Records({0, 8, 16, 24, 32, 40, 48, 56}, SlowTimes); }

TEST(SlowTest, RangesByGapAsCsv) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "eight.bin", EightRecords());
    struct TCase {
        std::vector<std::string> Options;
        std::string Expected;
    };
    const std::string head = "first_lba,end_lba,blocks,slow_blocks,max_ms\n";
    // The gap is the largest distance between the indexes of two slow records in one range.
    // Records 2 and 4 are joined from gap 2 on, giving 4 blocks of which 3 are slow, while 4 and 7
    // need gap 3. The end is exclusive, the last LBA plus the step: 16 + 8 = 24. The comparison is
    // strict, so --over 90 leaves only the heading, and with --over -0.005 the record of -5 us
    // splits the ranges.
    const TCase cases[] = {
        {{"--over", "50"}, head + "8,24,2,2,70.00\n32,40,1,1,80.00\n56,64,1,1,90.00\n"},
        {{"--over", "50", "--gap", "2"}, head + "8,40,4,3,80.00\n56,64,1,1,90.00\n"},
        {{"--over", "50", "--gap", "3"}, head + "8,64,7,4,90.00\n"},
        {{"--over", "60"}, head + "16,24,1,1,70.00\n32,40,1,1,80.00\n56,64,1,1,90.00\n"},
        {{"--over", "59.999"}, head + "8,24,2,2,70.00\n32,40,1,1,80.00\n56,64,1,1,90.00\n"},
        {{"--over", "90"}, head},
        {{"--over", "-0.005"}, head + "0,48,6,6,80.00\n56,64,1,1,90.00\n"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> arguments = {"slow", path, "--format", "csv"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const TToolRun run = RunTool(arguments);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Expected) << testing::PrintToString(c.Options);
    }
}

TEST(SlowTest, TextAndJson) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "eight.bin", EightRecords());
    const TToolRun text = RunTool({"slow", path, "--over", "50"});
    ASSERT_EQ(text.Code, 0) << text.Err;
    // No --gap was given, so the heading also fixes the default of 1, under which only directly
    // neighbouring slow blocks share a range.
    EXPECT_EQ(text.Out, "Файл: " + path +
                            "\n"
                            "Блоки медленнее 50.00 мс: 4, диапазонов: 3 (разрыв до 1, шаг LBA 8)\n"
                            "  Первый LBA  Конец LBA  Блоков  Медленных  Макс., мс\n"
                            "  8           24         2       2          70.00\n"
                            "  32          40         1       1          80.00\n"
                            "  56          64         1       1          90.00\n");

    const TToolRun json = RunTool({"slow", path, "--over", "50", "--gap", "2", "--format", "json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const auto parsed = nlohmann::json::parse(json.Out);
    // The total counts slow blocks over all ranges, 3 + 1, and not the 5 blocks the ranges cover.
    EXPECT_EQ(parsed["slow_blocks"], 4);
    EXPECT_EQ(parsed["lba_step"], 8);
    ASSERT_EQ(parsed["ranges"].size(), 2u);
    EXPECT_EQ(parsed["ranges"][0]["first_lba"], 8);
    EXPECT_EQ(parsed["ranges"][0]["end_lba"], 40);
    EXPECT_EQ(parsed["ranges"][0]["blocks"], 4);
    EXPECT_EQ(parsed["ranges"][0]["slow_blocks"], 3);
    EXPECT_EQ(parsed["ranges"][0]["max_ms"], 80.0);
    // This is the index of a record in the log, not an LBA: record 7 is the one at LBA 56.
    EXPECT_EQ(parsed["ranges"][1]["first_index"], 7);
}

// Scanned blocks of 8 sectors of 512 bytes; "badblocks -o" lists ascending unique block numbers.
TEST(SlowTest, BadBlocksInFilesystemBlocks) {
    TScratchDir dir;
    struct TCase {
        std::vector<int64_t> Lbas;
        std::vector<std::string> Options;
        std::string Expected;
    };
    // A block number is the byte offset divided by the filesystem block size. LBA 8 is byte 4096,
    // which is block 1 by default and blocks 4..7 at 1024 bytes. In the third row 12..19 and
    // 20..27 both touch block 2, which is listed once. In the fourth the slow LBAs are 8, 48, 40
    // and again 8, and with sectors of 4096 bytes they are the block numbers themselves.
    const TCase cases[] = {
        {{0, 8, 16, 24, 32, 40, 48, 56}, {}, "1\n2\n4\n7\n"},
        {{0, 8, 16, 24, 32, 40, 48, 56},
         {"--fs-block-size", "1024"},
         "4\n5\n6\n7\n8\n9\n10\n11\n16\n17\n18\n19\n28\n29\n30\n31\n"},
        // Each slow scanned block straddles two filesystem blocks: 12..19 is in 1 and 2.
        {{4, 12, 20, 28, 36, 44, 52, 60}, {}, "1\n2\n3\n4\n5\n7\n8\n"},
        // Out of order with no rising step (each block is one sector), 4096-byte
        // sectors: still ascending and unique.
        {{56, 8, 48, 0, 40, 32, 24, 8}, {"--sector-size", "4096"}, "8\n40\n48\n"},
    };
    for (const TCase& c : cases) {
        const std::string path = WriteLog(dir, "b.bin", Records(c.Lbas, SlowTimes));
        std::vector<std::string> arguments = {"slow", path, "--over", "50", "--format", "badblocks"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const TToolRun run = RunTool(arguments);
        ASSERT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Expected) << testing::PrintToString(c.Lbas);
    }
}

TEST(SlowTest, AStepTooLargeForABadBlockListIsRefused) {
    TScratchDir dir;
    // The step of 65537 is one sector over the limit. Only the first record is slow, so the
    // refusal comes from the step and not from the length of the list.
    const std::string path = WriteLog(dir, "wide.bin", Records({0, 65537, 131074}, {60000, 1, 1}));
    const TToolRun run = RunTool({"slow", path, "--over", "50", "--format", "badblocks"});
    // Code 2 marks a log that cannot be served, while wrong options give 1. Nothing goes to
    // standard output, so no partial list can be taken for a complete one.
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "Шаг LBA 65537 в логе \"" + path + "\" больше 65536 секторов: такой лог не даёт списка плохих блоков\n");
    // The ranges themselves are still listed.
    EXPECT_EQ(RunTool({"slow", path, "--over", "50", "--format", "csv"}).Out,
              "first_lba,end_lba,blocks,slow_blocks,max_ms\n0,65537,1,1,60.00\n");
}

TEST(SlowTest, WrongOptionsGiveExitCodeOne) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "eight.bin", EightRecords());
    // The first row lacks the required --over and the last has two logs. A threshold of 1.2345 ms
    // would need a fraction of a microsecond, whereas 59.999 is accepted above.
    const std::vector<std::vector<std::string>> cases = {
        {"slow", path},
        {"slow", path, "--over", "abc"},
        {"slow", path, "--over", "1.2345"},
        {"slow", path, "--over", "5", "--gap", "0"},
        {"slow", path, "--over", "5", "--gap", "x"},
        {"slow", path, "--over", "5", "--fs-block-size", "1000"},
        {"slow", path, "--over", "5", "--sector-size", "128"},
        {"slow", path, path, "--over", "5"},
    };
    for (const auto& arguments : cases) {
        const TToolRun run = RunTool(arguments);
        EXPECT_EQ(run.Code, 1) << testing::PrintToString(arguments) << run.Out;
        // The text must be the usage of slow itself, not only that of the tool.
        EXPECT_NE(run.Err.find("Использование: zelkstat slow"), std::string::npos) << run.Err;
    }
}

}  // namespace
