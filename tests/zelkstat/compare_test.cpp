// zelkstat compare: two scans matched by LBA.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "categories.h"
#include "sample_log.h"
#include "scan_log.h"
#include "zelkstat_fixture.h"

namespace {

// Old: LBAs 0..24; new: 8..32. LBA 16 goes from ≤3 to ≤50 and 24 from ≤150 to ≤500.
struct TPair {
    // Both paths point into this folder, so it is a member and lives as long as they do.
    TScratchDir Dir;
    std::string Old, New;
    TPair() {
        // Times are in microseconds: 60000 is shown as 60.00 ms and falls into ≤150.
        Old = WriteLog(Dir, "old.bin", Records({0, 8, 16, 24}, {1000, 1000, 1000, 60000}));
        // LBA 8 keeps its time, 0 is missing here and 32 is new, which leaves three blocks in
        // common.
        New = WriteLog(Dir, "new.bin", Records({8, 16, 24, 32}, {1000, 20000, 200000, 1000}));
    }
};

// The whole text is compared, column widths included. Blocks 16 and 24 both got slower and touch,
// so they make one range; its end is exclusive, 24 + 8 = 32. The matrix covers the three common
// blocks only, while the totals count each log whole, four blocks apiece.
TEST(CompareTest, TextOfTwoHandComputedScans) {
    TPair pair;
    const TToolRun run = RunTool({"compare", pair.Old, pair.New});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "Старый лог: " + pair.Old + "\nНовый лог: " + pair.New +
                           "\n"
                           "Блоков в обоих: 3, только в старом: 1, только в новом: 1\n"
                           "Переходы между категориями (строки: старый лог, столбцы: новый):\n"
                           "  было \\ стало  ≤3  ≤10  ≤50  ≤150  ≤500  больше\n"
                           "  ≤3            1   0    1    0     0     0\n"
                           "  ≤10           0   0    0    0     0     0\n"
                           "  ≤50           0   0    0    0     0     0\n"
                           "  ≤150          0   0    0    0     1     0\n"
                           "  ≤500          0   0    0    0     0     0\n"
                           "  больше        0   0    0    0     0     0\n"
                           "Стали медленнее: 2 блоков, диапазонов: 1\n"
                           "  Первый LBA  Конец LBA  Блоков  Было, мс  Стало, мс\n"
                           "  16          32         2       60.00     200.00\n"
                           "Итоги по категориям:\n"
                           "  Категория  Старый  Новый\n"
                           "  ≤3         3       2\n"
                           "  ≤10        0       0\n"
                           "  ≤50        0       1\n"
                           "  ≤150       1       0\n"
                           "  ≤500       0       1\n"
                           "  больше     0       0\n");
}

TEST(CompareTest, CsvJsonAndTheExitCodeForADegradingDrive) {
    TPair pair;
    const TToolRun csv = RunTool({"compare", "--format", "csv", pair.Old, pair.New});
    EXPECT_EQ(csv.Out, "first_lba,end_lba,blocks,old_max_ms,new_max_ms\n16,32,2,60.00,200.00\n");

    // The option is taken after the paths as well, and exit code 3 does not cut the output short:
    // the JSON is still complete and parsed below.
    const TToolRun json = RunTool({"compare", "--format", "json", pair.Old, pair.New, "--fail-if-worse"});
    EXPECT_EQ(json.Code, 3);
    const auto parsed = nlohmann::json::parse(json.Out);
    EXPECT_EQ(parsed["both"], 3);
    EXPECT_EQ(parsed["only_old"], 1);
    EXPECT_EQ(parsed["only_new"], 1);
    // Indexed by old category, then new, counting from 0 for ≤3: [0][2] is LBA 16 going from ≤3 to
    // ≤50, and [3][4] is LBA 24 going from ≤150 to ≤500.
    EXPECT_EQ(parsed["moves"][0][2], 1);
    EXPECT_EQ(parsed["moves"][3][4], 1);
    EXPECT_EQ(parsed["worse_blocks"], 2);
    EXPECT_EQ(parsed["old_counts"], (std::vector<int>{3, 0, 0, 1, 0, 0}));
    EXPECT_EQ(parsed["new_counts"], (std::vector<int>{2, 0, 1, 0, 1, 0}));

    // Better or the same is not worse.
    EXPECT_EQ(RunTool({"compare", pair.New, pair.Old, "--fail-if-worse"}).Code, 0);
    EXPECT_EQ(RunTool({"compare", pair.Old, pair.Old, "--fail-if-worse"}).Code, 0);
}

// Holds no state; it only gives the test below a suite name of its own.
class CompareSamplesTest : public ::testing::Test {};

// A rescan where known blocks were made slower: the matrix and the ranges
// find exactly those, and the totals are the viewer's counts of each log.
TEST_F(CompareSamplesTest, KnownSlowerBlocksOfASampleLog) {
    TScratchDir dir;
    SampleLogOptions options;
    options.RecordCount = 20000;
    // Both start as the same bytes, so the layout found in one holds for the other.
    std::vector<uint8_t> before = MakeSampleLog(options), after = before;
    TLogLayout layout;
    ASSERT_TRUE(LocateLogParts(after.data(), uint32_t(after.size()), layout));
    // Points into the buffer of after: writes through it change that log in place, and the vector
    // must not be resized while it is in use.
    auto* records = reinterpret_cast<TScanRecord*>(after.data() + layout.RecordsOffset);
    int64_t expectedWorse = 0;
    std::vector<std::array<int64_t, 2>> slower;  // first and last index of each run made slower
    // Ten blocks inside the log, a single one, and ten that end with the last record, where no
    // next LBA is there to close the range.
    for (const auto& run : std::vector<std::array<int64_t, 2>>{{100, 109}, {5000, 5000}, {19990, 19999}}) {
        for (int64_t i = run[0]; i <= run[1]; ++i) {
            // Must look at the time before it is overwritten. A block already in category 5, the
            // slowest, cannot move to a worse one and is not counted; 700000 is 700 ms, over the
            // last bound of 500 ms.
            if (ClassifyTime(records[i].Time, DefaultBounds) < 5) ++expectedWorse;
            records[i].Time = 700000;
        }
    }
    const std::string oldPath = dir.File("old.bin"), newPath = dir.File("new.bin");
    WriteBytes(oldPath, before);
    WriteBytes(newPath, after);

    const TToolRun run = RunTool({"compare", "--format", "json", oldPath, newPath});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const auto parsed = nlohmann::json::parse(run.Out);
    EXPECT_EQ(parsed["both"], 20000);
    EXPECT_EQ(parsed["worse_blocks"], expectedWorse);
    // Every cell off the diagonal is summed, those for faster blocks too, so a move in the wrong
    // direction would also break the equality.
    int64_t offDiagonal = 0;
    for (int o = 0; o < 6; ++o)
        for (int n = 0; n < 6; ++n)
            if (o != n) offDiagonal += parsed["moves"][o][n].get<int64_t>();
    EXPECT_EQ(offDiagonal, expectedWorse);
    EXPECT_EQ(parsed["worse_ranges"][0]["first_lba"], SampleLba(100));
    // The end is exclusive: the last block's LBA plus the sample's step of 256.
    EXPECT_EQ(parsed["worse_ranges"].back()["end_lba"], SampleLba(19999) + 256);

    // Despite its name, path is the bytes of a log, copied into the pair. The totals are counted
    // again from these bytes, without the tool.
    for (const auto& [path, key] : {std::pair{before, "old_counts"}, std::pair{after, "new_counts"}}) {
        TLogLayout l;
        ASSERT_TRUE(LocateLogParts(path.data(), uint32_t(path.size()), l));
        const TCategoryCounts counts = CountCategories(
            reinterpret_cast<const TScanRecord*>(path.data() + l.RecordsOffset), l.RecordCount, DefaultBounds);
        for (int c = 0; c < 6; ++c) EXPECT_EQ(parsed[key][c], counts[c]) << key << c;
    }
}

// Logs plainly of other disks: the viewer's warning on stderr, the
// comparison all the same, and with --fail-if-worse exit code 2, before 3.
TEST(CompareTest, LogsOfOtherDisksAreComparedWithAWarning) {
    // The base has a step of 8. "apart" has the same step but shares no LBA; "other-step" shares 0
    // and 16 but steps by 16. "other-step-worse" also has a slower block at 16 and still expects
    // 2, so the warning outranks the exit code for worse blocks.
    TScratchDir dir;
    const std::string base = WriteLog(dir, "base.bin", Records({0, 8, 16, 24}, {1000, 1000, 1000, 1000}));
    const struct {
        const char* Name;
        std::vector<int64_t> Lbas, Times;
        std::string Warning;  // after the two paths
        int FailIfWorse;      // the exit code with --fail-if-worse
    } cases[] = {
        {"apart", {4, 12, 20}, {1000, 1000, 1000}, "у них нет ни одного общего LBA", 2},
        {"other-step", {0, 16, 32}, {1000, 1000, 1000}, "шаг LBA в них разный (8 и 16)", 2},
        {"other-step-worse", {0, 16, 32}, {1000, 200000, 1000}, "шаг LBA в них разный (8 и 16)", 2},
        {"same-worse", {8, 16, 24, 32}, {1000, 200000, 1000, 1000}, "", 3},
        {"one-common-block", {16}, {1000}, "", 0},  // a single record has no step
    };
    for (const auto& c : cases) {
        const std::string other = WriteLog(dir, std::string(c.Name) + ".bin", Records(c.Lbas, c.Times));
        // The whole of stderr: with no warning expected it must be empty.
        const std::string warning =
            c.Warning.empty() ? ""
                              : "Логи \"" + base + "\" и \"" + other + "\", похоже, сняты с разных дисков: " +
                                    c.Warning + ".\n";
        // Without --fail-if-worse the warning leaves the exit code at 0.
        const TToolRun plain = RunTool({"compare", base, other});
        EXPECT_EQ(plain.Code, 0) << c.Name;
        EXPECT_EQ(plain.Err, warning) << c.Name;
        EXPECT_NE(plain.Out.find("Итоги по категориям:"), std::string::npos) << c.Name;
        const TToolRun failing = RunTool({"compare", "--format", "json", base, other, "--fail-if-worse"});
        EXPECT_EQ(failing.Code, c.FailIfWorse) << c.Name;
        EXPECT_EQ(failing.Err, warning) << c.Name;
        EXPECT_EQ(nlohmann::json::parse(failing.Out)["new"], other) << c.Name;
    }
}

// Matching by LBA needs both logs strictly rising, so an equal LBA is refused as well as a falling
// one, in either position. The record number in the message counts from 0: in 0, 8, 8 the culprit
// is record 2.
TEST(CompareTest, LogsWhoseLbasDoNotRiseAreRefused) {
    TScratchDir dir;
    const std::string good = WriteLog(dir, "good.bin", Records({0, 8, 16}, {1, 1, 1}));
    const std::string equal = WriteLog(dir, "equal.bin", Records({0, 8, 8, 16}, {1, 1, 1, 1}));
    const std::string falling = WriteLog(dir, "falling.bin", Records({0, 8, 4}, {1, 1, 1}));
    struct TCase {
        std::string Old, New, Message;
    };
    const TCase cases[] = {
        {good, equal, "LBA в логе \"" + equal + "\" не возрастают: запись 2 (LBA 8) не больше предыдущей (LBA 8)"},
        {falling, good, "LBA в логе \"" + falling + "\" не возрастают: запись 2 (LBA 4) не больше предыдущей (LBA 8)"},
    };
    for (const TCase& c : cases) {
        const TToolRun run = RunTool({"compare", c.Old, c.New});
        EXPECT_EQ(run.Code, 2);
        // Nothing on stdout: the refusal comes before any part of the comparison is written.
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Message + "; сравнивать можно только логи с растущими LBA\n");
    }
    // A wrong number of paths exits with 1, apart from the 2 of logs that cannot be compared.
    EXPECT_EQ(RunTool({"compare", good}).Code, 1);
    EXPECT_EQ(RunTool({"compare", good, good, good}).Code, 1);
}

}  // namespace
