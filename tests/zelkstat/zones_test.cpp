// zelkstat zones on hand-computed logs: the text's table, zones of only
// unreadable blocks, wrong values of its options, and the same zones on any
// number of threads, and the ranks of every zone against a sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "latency_zones.h"
#include "time_ranks.h"
#include "sample_log.h"
#include "scan_record.h"
#include "zelkstat_fixture.h"

namespace {

TEST(ZonesTest, TextOfAHandComputedLogWithTheRemainderInTheLastZone) {
    TScratchDir dir;
    // Two zones of 7 records: 3 and 4. Zone 1 sorted 500 900 3000, zone 2
    // -20 4000 600000 and one unreadable: ranks 2 and 3 of 3.
    const std::string path =
        WriteLog(dir, "seven.bin",
                 Records({0, 8, 16, 24, 32, 40, 48}, {3000, 500, 900, 600000, UnreadableBlockTime, -20, 4000}));
    const TToolRun run = RunTool({"zones", path, "--zones", "2"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Times are held in microseconds and shown in milliseconds, so 900 prints as 0.90. With three
    // read times the median is rank 2 (1.5 rounded up) and 99% is rank 3 (2.97 rounded up), the
    // same as the maximum. The unreadable block counts among zone 2's 4 records but takes no rank.
    // Column widths are part of the expected text.
    EXPECT_EQ(run.Out, "Файл: " + path +
                           "\nЗон: 2, записей в зоне: 3 (в последней 4); время без нечитаемых блоков\n"
                           "  Первый LBA  Последний LBA  Записей  Нечитаемых  Медиана, мс  99%, мс  Макс., мс\n"
                           "  0           16             3        0           0.90         3.00     3.00\n"
                           "  24          48             4        1           4.00         600.00   600.00\n");
}

TEST(ZonesTest, AZoneOfOnlyUnreadableBlocksHasNoTimesInEveryFormat) {
    TScratchDir dir;
    const std::string path =
        WriteLog(dir, "dead.bin", Records({0, 8, 16}, {UnreadableBlockTime, UnreadableBlockTime, 1250}));
    // Fewer records than zones: one zone a record.
    const TToolRun text = RunTool({"zones", path});
    ASSERT_EQ(text.Code, 0) << text.Err;
    EXPECT_NE(text.Out.find("Зон: 3, записей в зоне: 1 (в последней 1)"), std::string::npos) << text.Out;
    // The zone keeps its row and its counts; only the three times are replaced by a word.
    EXPECT_NE(text.Out.find("  8           8              1        1           нет          нет      нет\n"),
              std::string::npos)
        << text.Out;
    // In CSV the missing times are empty fields, which cannot be mistaken for a measured 0, and
    // the number of columns stays the same.
    EXPECT_EQ(RunTool({"zones", path, "--format", "csv"}).Out,
              "first_lba,last_lba,records,unreadable,median_ms,p99_ms,max_ms\n"
              "0,0,1,1,,,\n8,8,1,1,,,\n16,16,1,0,1.25,1.25,1.25\n");
    // A single zone over all three records: the two unreadable ones are counted, and 1250 is the
    // only read time, so it is median, 99% and maximum at once.
    EXPECT_EQ(RunTool({"zones", path, "--format", "json", "--zones", "1"}).Out,
              "{\"path\":\"" + path +
                  "\",\"zones\":[{\"first_lba\":0,\"last_lba\":16,\"records\":3,\"unreadable\":2,"
                  "\"median_ms\":1.25,\"p99_ms\":1.25,\"max_ms\":1.25}]}\n");
}

TEST(ZonesTest, WrongValuesNameTheOption) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "two.bin", Records({0, 8}, {100, 200}));
    // Just outside both ends of the range, a number that is not whole, a format that slow takes
    // but zones does not, and one log too many or too few.
    const struct {
        std::vector<std::string> Arguments;
        std::string Message;
    } cases[] = {
        {{"zones", path, "--zones", "0"}, "Неверное значение «0» параметра --zones: нужно целое число от 1 до 100000"},
        {{"zones", path, "--zones", "100001"},
         "Неверное значение «100001» параметра --zones: нужно целое число от 1 до 100000"},
        {{"zones", path, "--zones", "2.5"},
         "Неверное значение «2.5» параметра --zones: нужно целое число от 1 до 100000"},
        {{"zones", path, "--format", "badblocks"},
         "Неверное значение «badblocks» параметра --format: нужен один из форматов text, csv, json"},
        {{"zones", path, path}, "Лишний аргумент «" + path + "»: команде zones нужен ровно один файл лога"},
        {{"zones"}, "Команде zones нужен ровно один файл лога"},
    };
    for (const auto& c : cases) {
        const TToolRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.Code, 1) << c.Message;
        EXPECT_EQ(run.Out, "");
        // The error text is compared whole, so nothing may precede the message or follow the two
        // usage lines, and the usage is that of zones, not of the program.
        EXPECT_EQ(run.Err, "zelkstat: " + c.Message +
                               "\nИспользование: zelkstat zones [ПАРАМЕТРЫ] LOG\nПодробнее: zelkstat zones --help\n");
    }
    // A well-formed command line whose log cannot be opened has its own exit code, 2, apart from
    // the 1 of a wrong command line.
    const TToolRun missing = RunTool({"zones", dir.File("none.bin")});
    EXPECT_EQ(missing.Code, 2);
    EXPECT_EQ(missing.Out, "");
}

TEST(ZonesTest, TheSameZonesOnAnyNumberOfThreads) {
    std::vector<TScanRecord> records;
    // 300007 records leave a remainder for the last zone: 200 zones take 1500 each and the last
    // 1507. Records 4500 to 5999 are then exactly the fourth zone, with no read time at all; at
    // 4999 zones of 60 records they fill 25 whole zones.
    for (int64_t i = 0; i < 300007; ++i)
        records.push_back(
            {SampleLba(i), i % 1009 == 0 || (i >= 4500 && i < 6000) ? UnreadableBlockTime : SampleTime(7, i)});
    const int32_t count = int32_t(records.size());
    for (int32_t zones : {1, 200, 4999}) {
        const std::vector<TLatencyZone> one = LatencyZones(records.data(), count, zones, 1);
        ASSERT_EQ(one.size(), size_t(zones));
        // One zone on 64 threads is the case of more threads than zones.
        for (int threads : {2, 7, 64}) {
            const std::vector<TLatencyZone> many = LatencyZones(records.data(), count, zones, threads);
            // The loop below indexes both lists by the size of the first.
            ASSERT_EQ(many.size(), one.size());
            for (size_t z = 0; z < one.size(); ++z) {
                const TLatencyZone &a = one[z], &b = many[z];
                // The times are compared even where HasTimes is false, so a zone without read
                // times must also hold the same values at each thread count.
                EXPECT_TRUE(a.FirstIndex == b.FirstIndex && a.Records == b.Records && a.Unreadable == b.Unreadable &&
                            a.HasTimes == b.HasTimes && a.MedianTime == b.MedianTime && a.P99Time == b.P99Time &&
                            a.MaxTime == b.MaxTime)
                    << zones << " zones, " << threads << " threads, zone " << z;
            }
        }
    }
}

// Each zone's figures against a sort of its read times, for times in bins
// one value wide and wide ones, negative ones, and ones beyond the unreadable time.
TEST(ZonesTest, RanksEqualASortOfEachZonesReadTimes) {
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 random(5);
    const int64_t spans[] = {200, 40000, int64_t(1) << 40};
    std::vector<TScanRecord> records;
    for (int64_t i = 0; i < 20011; ++i) {
        // The spread changes every 3001 records, while 7 zones take 2858 records each, so a zone
        // can mix narrow and wide times.
        const int64_t span = spans[size_t(i / 3001 % 3)];
        int64_t time = std::uniform_int_distribution<int64_t>(-span / 100, span)(random);
        if (i % 53 == 0) time = UnreadableBlockTime;
        // Comes second on purpose of order: where both divisors fit, as at 0, the record ends up
        // readable with a time above UnreadableBlockTime. Such times count as read, since only the
        // exact value marks an unreadable block.
        if (i % 211 == 0) time = UnreadableBlockTime + 1 + i;
        records.push_back({SampleLba(i), time});
    }
    const int32_t count = int32_t(records.size());
    for (int32_t zones : {1, 7, 200}) {
        const std::vector<TLatencyZone> measured = LatencyZones(records.data(), count, zones, 3);
        for (const TLatencyZone& zone : measured) {
            std::vector<int64_t> read;
            for (int32_t i = zone.FirstIndex; i < zone.FirstIndex + zone.Records; ++i)
                if (records[size_t(i)].Time != UnreadableBlockTime) read.push_back(records[size_t(i)].Time);
            std::sort(read.begin(), read.end());
            const int64_t n = int64_t(read.size());
            SCOPED_TRACE(testing::Message() << zones << " zones, zone from " << zone.FirstIndex);
            EXPECT_EQ(zone.Unreadable, zone.Records - n);
            ASSERT_EQ(zone.HasTimes, n > 0);
            // Without read times there is no rank to look up, and back() on an empty vector is
            // undefined.
            if (n == 0) continue;
            // Ranks start at 1 and the share is in thousandths. A zone of 100 records with 2
            // unreadable has n = 98: the median is rank 49, index 48, and 99% is rank 98 (97.02
            // rounded up), index 97.
            EXPECT_EQ(zone.MedianTime, read[size_t(NearestRank(n, 500) - 1)]);
            EXPECT_EQ(zone.P99Time, read[size_t(NearestRank(n, 990) - 1)]);
            EXPECT_EQ(zone.MaxTime, read.back());
        }
    }
}

}  // namespace
