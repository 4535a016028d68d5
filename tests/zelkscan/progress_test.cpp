// The progress line and when it is written.
#include <gtest/gtest.h>

#include "disk_list_text.h"
#include "scan_progress.h"

namespace {

TScanProgress HalfWay() {
    TScanProgress progress;
    progress.FirstLba = 0;
    progress.EndLba = 2000000;
    progress.NextLba = 500000;
    progress.BytesRead = 256000000;
    progress.Elapsed = 2000000;  // 2 s for a quarter: 6 s left
    progress.Counts = {1900, 50, 3, 1, 0, 2};
    progress.Unreadable = 1;
    return progress;
}

TEST(ScanProgress, LineShowsShareLbaSpeedTimeLeftAndCounts) {
    EXPECT_EQ(ProgressLine(HalfWay()),
              "25.0%  LBA 500000  128.0 МБ/с  осталось 0:00:06  ≤3 1900 ≤10 50 ≤50 3 ≤150 1 ≤500 0 больше 2  "
              "нечитаемых 1");
    TScanProgress start = HalfWay();
    start.NextLba = 0;
    start.Elapsed = 0;
    EXPECT_NE(ProgressLine(start).find("0.0%  LBA 0  0.0 МБ/с  осталось —"), std::string::npos);
    // Resumed at the half: the share counts the whole disk, the time left this run's pace.
    TScanProgress resumed = HalfWay();
    resumed.RunFirstLba = 1000000;
    resumed.NextLba = 1500000;
    EXPECT_NE(ProgressLine(resumed).find("75.0%  LBA 1500000  128.0 МБ/с  осталось 0:00:02"), std::string::npos)
        << ProgressLine(resumed);
}

std::vector<std::string> Written;
void Collect(const std::string& text) { Written.push_back(text); }

TEST(ScanProgress, ATerminalLineIsRedrawnAndAPlainOneComesEveryTenSeconds) {
    for (bool terminal : {true, false}) {
        Written.clear();
        TProgressReport report(terminal, Collect);
        TScanProgress progress = HalfWay();
        for (int64_t t = 0; t <= 25000000; t += 50000) {
            progress.Elapsed = t;
            report.Update(progress);
        }
        report.Finish(progress);
        if (terminal) {
            EXPECT_EQ(Written.size(), 25000000 / 200000 + 1 + 2u);
            EXPECT_EQ(Written.front().substr(0, 1), "\r");
            EXPECT_EQ(Written.front().substr(Written.front().size() - 3), "\x1B[K");
            EXPECT_EQ(Written.back(), "\n");
        } else {
            EXPECT_EQ(Written.size(), 3 + 1u);  // at 0, 10 and 20 s, and the last state
            for (const std::string& line : Written) EXPECT_EQ(line.find('\r'), std::string::npos);
        }
    }
}

// The model and serial come from the disk itself: no raw control
// character reaches the terminal; JSON keeps the exact text.
TEST(DiskList, ShowsControlCharactersEscaped) {
    TDiskInfo disk;
    disk.Path = "/dev/sdb";
    disk.Model = "EVIL\x1B]0;title\x07";
    disk.Serial = "S1";
    disk.SizeBytes = 1048576;
    disk.LogicalSector = 512;
    disk.PhysicalSector = 4096;
    disk.HoldsMountedFileSystem = true;
    EXPECT_EQ(DiskListText({disk}),
              "/dev/sdb  модель: EVIL\\x1B]0;title\\x07  серийный номер: S1  1048576 байт, 2048 секторов  сектор "
              "512/4096 байт  смонтирован: да\n");
    EXPECT_EQ(DiskListJson({disk}),
              "{\"path\":\"/dev/sdb\",\"model\":\"EVIL\\u001b]0;title\\u0007\",\"serial\":\"S1\",\"size_bytes\":"
              "1048576,\"size_sectors\":2048,\"logical_sector\":512,\"physical_sector\":4096,\"mounted\":true,"
              "\"system\":false,\"backing_file\":\"\"}\n");
}

}  // namespace
