// zelkstat summary on hand-computed logs and on sample logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "categories.h"
#include "log_summary.h"
#include "sample_log.h"
#include "scan_log.h"
#include "zelkstat_fixture.h"

namespace {

// "Диск 1" in code page 866, with blanks at both ends that the trim removes.
const std::string Header866 = "\t \x84\xA8\xE1\xAA 1\r\n ";

// LBAs step 8; times below, on and above the first bound, negative and above the fifth.
std::vector<TScanRecord> FiveRecords() { return Records({100, 108, 116, 124, 132}, {500, 3000, 3001, -20, 600000}); }

TEST(SummaryTest, TextOfAHandComputedLog) {
    TScratchDir dir;
    // The header goes into the file as raw code page 866 bytes, while the expected output has it
    // as UTF-8 and without the blanks.
    const std::string path = WriteLog(dir, "five.bin", FiveRecords(), Header866);
    const TToolRun run = RunTool({"summary", path});
    ASSERT_EQ(run.Code, 0) << run.Err;
    // A log that can be read must leave the error stream empty, so that scripts may treat text
    // there as trouble.
    EXPECT_EQ(run.Err, "");
    // Sorted: -20 500 3000 3001 600000; nearest ranks 3, 5, 5; mean 606481 / 5 us.
    EXPECT_EQ(run.Out, "Файл: " + path +
                           "\n"
                           "Диск:\n"
                           "  Диск 1\n"
                           "Записей: 5\n"
                           "LBA: первый 100, последний 132, шаг 8, возрастают: да\n"
                           "Время тестирования блоков:\n"
                           "  Категория  Блоков  Доля, %\n"
                           "  ≤3         3       60.0\n"
                           "  ≤10        1       20.0\n"
                           "  ≤50        0       0.0\n"
                           "  ≤150       0       0.0\n"
                           "  ≤500       0       0.0\n"
                           "  больше     1       20.0\n"
                           "Время, мс: минимум -0.02, медиана 3.00, 99% 600.00, 99.9% 600.00, максимум 600.00, "
                           "среднее 121.30\n"
                           "Самый медленный блок: LBA 132, 600.00 мс\n");
}

// Checks the values as numbers, so the layout of the JSON text may change without breaking the
// test. Times are in milliseconds rounded to two places: the mean of 121296.2 us reads back as
// 121.3.
TEST(SummaryTest, JsonParsesBackWithEveryField) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "five.bin", FiveRecords(), Header866);
    const TToolRun run = RunTool({"summary", "--format", "json", path});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["path"], path);
    EXPECT_EQ(json["header"], "Диск 1");
    EXPECT_EQ(json["records"], 5);
    EXPECT_EQ(json["lba_step"], 8);
    EXPECT_EQ(json["lba_rising"], true);
    EXPECT_EQ(json["categories"][0]["label"], "≤3");
    // The bounds are inclusive: -20, 500 and exactly 3000 us fall under 3 ms, and 3001 goes to the
    // next category. The share is a percentage of all records, 3 of 5.
    EXPECT_EQ(json["categories"][0]["count"], 3);
    EXPECT_EQ(json["categories"][0]["share"], 60.0);
    EXPECT_EQ(json["categories"][5]["label"], "больше");
    // The last category has no upper bound, so its bound is null and not some large number.
    EXPECT_TRUE(json["categories"][5]["bound_ms"].is_null());
    EXPECT_EQ(json["time_ms"]["min"], -0.02);
    EXPECT_EQ(json["time_ms"]["median"], 3.0);
    EXPECT_EQ(json["time_ms"]["p99_9"], 600.0);
    EXPECT_EQ(json["time_ms"]["mean"], 121.3);
    // The index counts from 0, so the fifth record is 4.
    EXPECT_EQ(json["slowest"]["index"], 4);
    EXPECT_EQ(json["slowest"]["lba"], 132);
}

TEST(SummaryTest, SeveralLogsGiveOneCsvRowOrJsonObjectEach) {
    TScratchDir dir;
    const std::string a = WriteLog(dir, "a.bin", FiveRecords(), Header866);
    // The comma in the file name forces the path into quotes in the CSV. A single record also has
    // no step, and with the empty header this gives two empty fields in its row.
    const std::string b = WriteLog(dir, "b,c.bin", Records({7}, {1234}));
    const TToolRun csv = RunTool({"summary", "--format", "csv", a, b});
    ASSERT_EQ(csv.Code, 0) << csv.Err;
    EXPECT_EQ(csv.Out,
              "path,header,records,first_lba,last_lba,lba_step,lba_rising,count_1,share_1,count_2,share_2,count_3,"
              "share_3,count_4,share_4,count_5,share_5,count_6,share_6,min_ms,median_ms,p99_ms,p99_9_ms,max_ms,"
              "mean_ms,slowest_lba,unreadable_blocks\n" +
                  a +
                  ",Диск 1,5,100,132,8,yes,3,60.0,1,20.0,0,0.0,0,0.0,0,0.0,1,20.0,-0.02,3.00,600.00,600.00,600.00,"
                  "121.30,132,0\n\"" +
                  b + "\",,1,7,7,,yes,1,100.0,0,0.0,0,0.0,0,0.0,0,0.0,0,0.0,1.23,1.23,1.23,1.23,1.23,1.23,7,0\n");

    const TToolRun json = RunTool({"summary", "--format", "json", a, b});
    ASSERT_EQ(json.Code, 0) << json.Err;
    // Each log takes one line of JSON, so the first line break separates the two objects. An
    // object spread over several lines would fail to parse here.
    const size_t line = json.Out.find('\n');
    EXPECT_EQ(nlohmann::json::parse(json.Out.substr(0, line))["path"], a);
    EXPECT_EQ(nlohmann::json::parse(json.Out.substr(line + 1))["path"], b);
}

// The length field's high bytes are the first record's low LBA bytes when
// the header length is 1..3: LBA 0x03000000 has zero bytes there.
TEST(SummaryTest, HeaderLengthsOneToThreeHaveNoHeaderText) {
    for (uint32_t length : {1u, 2u, 3u}) {
        SCOPED_TRACE(length);
        TScratchDir dir;
        const std::vector<TScanRecord> records = Records({0x03000000, 0x03000100}, {1000, 2000});
        // The records start at offset length, inside the four bytes of the length field. With
        // length 1 the bytes 1..3 of the field are the three low bytes of the first LBA, and they
        // must be zero for the field to read as 1.
        std::vector<uint8_t> image(length + 32);
        // Two records of 16 bytes, copied as they lie in memory, which is also their layout in the
        // file.
        std::memcpy(image.data() + length, records.data(), 32);
        image[0] = uint8_t(length);
        const std::string path = dir.File("short.bin");
        WriteBytes(path, image);
        const TToolRun run = RunTool({"summary", path});
        ASSERT_EQ(run.Code, 0) << run.Err;
        // 0x03000000 is 50331648. The exact LBAs prove that the records were read from the right
        // offset, since a shift by one byte would change them.
        EXPECT_NE(run.Out.find("Диск: (нет описания)\nЗаписей: 2\nLBA: первый 50331648, последний 50331904, шаг 256"),
                  std::string::npos)
            << run.Out;
    }
}

TEST(SummaryTest, StepAndRisingOfOddLbaOrders) {
    struct TCase {
        std::vector<int64_t> Lbas;
        std::string Expected;
    };
    // The step is the most frequent difference between neighbours, and rising is judged apart from
    // it. 10, 10, 10, 5 has differences 0, 0, -5, hence step 0, and equal LBAs do not rise. 0, 8,
    // 16, 20, 28, 36 has one difference of 4 among four of 8 and still rises. A single record has
    // no difference, so no step, and counts as rising. In the wrapping row INT64_MAX + 8 becomes
    // INT64_MIN + 7.
    const TCase cases[] = {
        {{5}, "LBA: первый 5, последний 5, шаг нет, возрастают: да"},
        {{10, 10, 10, 5}, "LBA: первый 10, последний 5, шаг 0, возрастают: нет"},
        {{40, 30, 20, 10, 11}, "LBA: первый 40, последний 11, шаг -10, возрастают: нет"},
        {{0, 8, 16, 20, 28, 36}, "LBA: первый 0, последний 36, шаг 8, возрастают: да"},
        // One step throughout, past the largest LBA.
        {{INT64_MAX - 8, INT64_MAX, INT64_MIN + 7},
         "LBA: первый 9223372036854775799, последний -9223372036854775801, шаг 8, возрастают: нет"},
        // One step from below zero whose span passes the largest LBA, though its last LBA does not.
        {{-(int64_t(1) << 62), 0, int64_t(1) << 62},
         "LBA: первый -4611686018427387904, последний 4611686018427387904, шаг 4611686018427387904, возрастают: да"},
        // No difference holds a majority: the candidates are counted exactly.
        {{0, 1, 3, 4, 7, 8, 12, 13}, "LBA: первый 0, последний 13, шаг 1, возрастают: да"},
    };
    for (const TCase& c : cases) {
        TScratchDir dir;
        // All times are the same, since only the LBA line is looked at here.
        const std::string path = WriteLog(dir, "l.bin", Records(c.Lbas, std::vector<int64_t>(c.Lbas.size(), 100)));
        const TToolRun run = RunTool({"summary", path});
        ASSERT_EQ(run.Code, 0) << run.Err;
        // The line break belongs to the pattern, so extra text after the last word would fail as
        // well.
        EXPECT_NE(run.Out.find(c.Expected + "\n"), std::string::npos) << run.Out;
    }
}

class SummaryCountsTest : public ::testing::Test {};

// The counts are the viewer's panel's: CountCategories over the same log,
// with the default, other and falling bounds.
TEST_F(SummaryCountsTest, CountsEqualTheViewersRecount) {
    // The sets also cover bounds that do not rise and bounds that are negative or very high,
    // because the counts have to agree even where the command line would not let such bounds
    // through.
    const TCategoryBounds boundsSets[] = {
        DefaultBounds,
        {1000, 2000, 4000, 8000, 16000, INT64_MAX},
        {10000, 5000, 50000, 150000, 500000, INT64_MAX},
        {3000, 10000, 50000, 150000, 1000000, INT64_MAX},  // beyond the exact counters
        {-5, 3000, 10000, 50000, 150000, INT64_MAX},       // below them
    };
    for (uint32_t seed : {1u, 7u}) {
        SampleLogOptions options;
        // 30011 records do not divide evenly by the three threads used below, so the parts cannot
        // all be equal.
        options.RecordCount = 30011;
        options.Seed = seed;
        const std::vector<uint8_t> image = MakeSampleLog(options);
        TLogLayout layout;
        // The offset and the count below are meaningful only after this succeeded, so a failure
        // has to end the test here.
        ASSERT_TRUE(LocateLogParts(image.data(), uint32_t(image.size()), layout));
        for (const TCategoryBounds& bounds : boundsSets) {
            // The records are read in place from the image, which therefore has to stay unchanged
            // and alive until both counts are done.
            const auto* records = reinterpret_cast<const TScanRecord*>(image.data() + layout.RecordsOffset);
            const TLogSummary summary = SummarizeLog(records, layout.RecordCount, bounds, 3);
            // CountCategories serves as the reference, and the summary has to reach the same
            // counts on three threads.
            EXPECT_EQ(summary.Counts, CountCategories(records, layout.RecordCount, bounds));
        }
    }
}

// Unreadable blocks (UnreadableBlockTime) count in their category and on a
// line of their own, and in none of the times.
constexpr int64_t U = UnreadableBlockTime;

// Counts and shares are taken over all blocks and times only over the read ones. In the first log
// the last category has 3 of 6 blocks, 600000 us and the two unreadable ones, which gives 50.0 %,
// while the median and the mean come from four times. The second log has no read block, so its
// times have to be reported as absent and not as zero.
TEST(SummaryUnreadableTest, TextCsvAndJsonOfSomeAndOfAllUnreadable) {
    TScratchDir dir;
    // Read: 500 3001 -20 600000, sorted -20 500 3001 600000: nearest ranks 2, 4, 4; mean 603481 / 4 us.
    const std::string some =
        WriteLog(dir, "some.bin", Records({100, 108, 116, 124, 132, 140}, {U, 500, 3001, -20, U, 600000}), Header866);
    const std::string all = WriteLog(dir, "all.bin", Records({7, 15}, {U, U}));
    const TToolRun text = RunTool({"summary", some, all});
    ASSERT_EQ(text.Code, 0) << text.Err;
    // The text reports are separated by one empty line. The median is the second of four sorted
    // times, 500 us, and not an average of the middle two. The slowest block is the one at 140,
    // although the unreadable ones are counted in the slowest category.
    EXPECT_EQ(text.Out, "Файл: " + some +
                            "\n"
                            "Диск:\n"
                            "  Диск 1\n"
                            "Записей: 6\n"
                            "LBA: первый 100, последний 140, шаг 8, возрастают: да\n"
                            "Время тестирования блоков:\n"
                            "  Категория  Блоков  Доля, %\n"
                            "  ≤3         2       33.3\n"
                            "  ≤10        1       16.7\n"
                            "  ≤50        0       0.0\n"
                            "  ≤150       0       0.0\n"
                            "  ≤500       0       0.0\n"
                            "  больше     3       50.0\n"
                            "Нечитаемых блоков: 2\n"
                            "Время, мс: минимум -0.02, медиана 0.50, 99% 600.00, 99.9% 600.00, максимум 600.00, "
                            "среднее 150.87\n"
                            "Самый медленный блок: LBA 140, 600.00 мс\n"
                            "\n"
                            "Файл: " + all +
                            "\n"
                            "Диск: (нет описания)\n"
                            "Записей: 2\n"
                            "LBA: первый 7, последний 15, шаг 8, возрастают: да\n"
                            "Время тестирования блоков:\n"
                            "  Категория  Блоков  Доля, %\n"
                            "  ≤3         0       0.0\n"
                            "  ≤10        0       0.0\n"
                            "  ≤50        0       0.0\n"
                            "  ≤150       0       0.0\n"
                            "  ≤500       0       0.0\n"
                            "  больше     2       100.0\n"
                            "Нечитаемых блоков: 2\n"
                            "Время, мс: нет прочитанных блоков\n");

    const TToolRun csv = RunTool({"summary", "--format", "csv", some, all});
    ASSERT_EQ(csv.Code, 0) << csv.Err;
    // The ends of the heading and of the first data row. What follows the second line break is the
    // row of the other log.
    const size_t header = csv.Out.find('\n'), row = csv.Out.find('\n', header + 1);
    // Only the tail of the heading is compared: the count of unreadable blocks comes after the
    // slowest LBA, as the last column.
    EXPECT_EQ(csv.Out.substr(0, header).substr(csv.Out.find(",mean_ms")), ",mean_ms,slowest_lba,unreadable_blocks");
    // The length row - header includes the line break that ends the row, which is why the expected
    // text has one too.
    EXPECT_EQ(csv.Out.substr(header + 1, row - header),
              some + ",Диск 1,6,100,140,8,yes,2,33.3,1,16.7,0,0.0,0,0.0,0,0.0,3,50.0,-0.02,0.50,600.00,600.00,600.00,"
                     "150.87,140,2\n");
    // Seven fields are empty, the six times and the slowest LBA. They are left out as values but
    // keep their commas, so the count of unreadable blocks stays in its column.
    EXPECT_EQ(csv.Out.substr(row + 1), all + ",,2,7,15,8,yes,0,0.0,0,0.0,0,0.0,0,0.0,0,0.0,2,100.0,,,,,,,,2\n");

    const TToolRun json = RunTool({"summary", "--format", "json", some, all});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const size_t line = json.Out.find('\n');
    // An ordered_json keeps the members in the order of the text. The plain json type sorts them
    // by name, and the check for the last member would then say nothing about the output.
    const auto someJson = nlohmann::ordered_json::parse(json.Out.substr(0, line));
    EXPECT_EQ(someJson["unreadable_blocks"], 2);
    EXPECT_EQ(std::prev(someJson.end()).key(), "unreadable_blocks") << "the last member";
    EXPECT_EQ(someJson["categories"][5]["count"], 3);
    EXPECT_EQ(someJson["time_ms"]["min"], -0.02);
    EXPECT_EQ(someJson["time_ms"]["median"], 0.5);
    EXPECT_EQ(someJson["time_ms"]["max"], 600.0);
    // The index is that of the whole log, unreadable blocks included. Among the read blocks alone
    // it would be 3.
    EXPECT_EQ(someJson["slowest"]["index"], 5);
    const auto allJson = nlohmann::ordered_json::parse(json.Out.substr(line + 1));
    EXPECT_EQ(allJson["unreadable_blocks"], 2);
    // The members are still there, with null as their value, so a reader of the JSON finds the
    // same keys for any log.
    for (const char* time : {"min", "median", "p99", "p99_9", "max", "mean"})
        EXPECT_TRUE(allJson["time_ms"][time].is_null()) << time;
    EXPECT_TRUE(allJson["slowest"].is_null());
}

TEST(SummaryUnreadableTest, CsvAndJsonOfALogWithoutThemSayZero) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "five.bin", FiveRecords());
    const TToolRun csv = RunTool({"summary", "--format", "csv", path});
    ASSERT_EQ(csv.Code, 0) << csv.Err;
    // The last seven characters are the slowest LBA, the count of unreadable blocks and the line
    // break. The column is written even when the count is 0.
    EXPECT_EQ(csv.Out.substr(csv.Out.size() - 7), ",132,0\n");
    const TToolRun json = RunTool({"summary", "--format", "json", path});
    ASSERT_EQ(json.Code, 0) << json.Err;
    EXPECT_EQ(nlohmann::json::parse(json.Out)["unreadable_blocks"], 0);
    const TToolRun text = RunTool({"summary", path});
    // Unlike CSV and JSON, the text leaves the line out when there is nothing to count.
    EXPECT_EQ(text.Out.find("Нечитаемых"), std::string::npos) << text.Out;
}

// The summary of the read blocks by its definition: a sort of their times.
struct TReadTimes {
    int32_t Unreadable = 0;
    // All of these stay 0 when no block was read, and the test below expects the same zeros from
    // SummarizeLog.
    int64_t Min = 0, Max = 0, Median = 0, P99 = 0, P999 = 0;
    long double Mean = 0;
    // An index in the whole log, not among the read blocks.
    int32_t SlowestIndex = 0;
};
TReadTimes ReadTimesBySorting(const std::vector<TScanRecord>& records) {
    TReadTimes expected;
    std::vector<int64_t> read;
    // A 128-bit sum of 64-bit times cannot overflow for any log that fits in memory, so the mean
    // is rounded only at the division.
    __int128 sum = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        // Unreadable blocks are left out before the maximum, the sum and the sort, so they reach
        // none of the times.
        if (records[i].Time == U) {
            ++expected.Unreadable;
            continue;
        }
        // The first read time is taken unconditionally, because Max starts at 0 and a log of
        // negative times would otherwise keep that 0. The strict comparison leaves the index at
        // the first of several equally slow blocks.
        if (read.empty() || records[i].Time > expected.Max) {
            expected.Max = records[i].Time;
            expected.SlowestIndex = int32_t(i);
        }
        read.push_back(records[i].Time);
        sum += records[i].Time;
    }
    // Without read blocks there is no front element, no rank and no divisor, so the zeros are
    // returned.
    if (read.empty()) return expected;
    std::sort(read.begin(), read.end());
    const int64_t n = int64_t(read.size());
    // Nearest rank: n * perMille / 1000 rounded up, then made an index from 0. Four times give
    // (2000 + 999) / 1000 = 2 for the median, the second smallest, and (3960 + 999) / 1000 = 4 for
    // 99 %, the largest. The result is a time that occurs in the log, never a value in between.
    auto rank = [&](int64_t perMille) { return read[size_t(std::max<int64_t>(1, (n * perMille + 999) / 1000) - 1)]; };
    expected.Min = read.front();
    expected.Median = rank(500);
    expected.P99 = rank(990);
    expected.P999 = rank(999);
    // Converted before dividing, so that the fraction is kept. The test compares means for
    // equality, with no tolerance.
    expected.Mean = (long double)sum / n;
    return expected;
}

TEST(SummaryUnreadableTest, CountsAndReadTimesOnOneAndManyThreads) {
    // How many blocks are unreadable: none, about one in 97, just over half, or all of them.
    enum TPattern { None, Some, Most, All };
    struct TCase {
        int64_t Records;
        TPattern Unreadable;
        bool TimesAboveIt;  // some read times above UnreadableBlockTime, and beside it
    };
    // The logs run from one record to 262151. In the mixed ones with TimesAboveIt, some read times
    // lie directly beside the special value, where a test by less or greater instead of equality
    // would go wrong.
    const TCase cases[] = {
        {1, None, false},       {1, All, false},          {5, Some, false},       {2049, Some, true},
        {2049, All, false},     {131073 * 2 + 5, None, true}, {131073 * 2 + 5, Some, true},
        {131073 * 2 + 5, Most, true}, {131073 * 2 + 5, All, false},
    };
    for (const TCase& c : cases) {
        SampleLogOptions options;
        options.RecordCount = c.Records;
        // At least one block for Some, since 5 / 97 would be 0. For 2049 records it asks for 21,
        // and Most asks for 131076 of 262151.
        options.Unreadable = c.Unreadable == None  ? 0
                             : c.Unreadable == Some ? std::max<int64_t>(1, c.Records / 97)
                             : c.Unreadable == Most ? c.Records / 2 + 1
                                                    : c.Records;
        std::vector<uint8_t> image = MakeSampleLog(options);
        TLogLayout layout;
        ASSERT_TRUE(LocateLogParts(image.data(), uint32_t(image.size()), layout));
        // Points into the image, so the changes below are made to the sample log itself.
        auto* records = reinterpret_cast<TScanRecord*>(image.data() + layout.RecordsOffset);
        if (c.TimesAboveIt)
            for (int64_t i = 3; i < c.Records; i += 211) {
                // An unreadable block must stay one, or the count would no longer equal the one
                // asked of MakeSampleLog.
                if (records[i].Time == U) continue;
                // The stride of 211 is odd, so i alternates between odd and even: record 3 gets a
                // time above the unreadable one and record 214 the time right below it.
                records[i].Time = i % 2 ? U + 1 + i : U - 1;  // read: the unreadable time's neighbours
            }
        // Copied after the times were changed, so the reference and the summary work on the same
        // records.
        std::vector<TScanRecord> log(records, records + c.Records);
        const TReadTimes expected = ReadTimesBySorting(log);
        // The reference is computed once, and each thread count has to reproduce it exactly,
        // including which of equally slow blocks is named.
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.Records << " records, " << expected.Unreadable << " unreadable, "
                                            << threads << " threads");
            const TLogSummary s = SummarizeLog(log.data(), int32_t(c.Records), DefaultBounds, threads);
            // The count is checked against the number asked of MakeSampleLog and then against the
            // number found by walking the log, so a sample with the wrong number of unreadable
            // blocks would show up too.
            EXPECT_EQ(s.Unreadable, options.Unreadable);
            EXPECT_EQ(s.Unreadable, expected.Unreadable);
            // The category counts cover the unreadable blocks as well, unlike the times that
            // follow.
            EXPECT_EQ(s.Counts, CountCategories(log.data(), int32_t(c.Records), DefaultBounds)) << "all blocks";
            EXPECT_EQ(s.MinTime, expected.Min);
            EXPECT_EQ(s.MaxTime, expected.Max);
            EXPECT_EQ(s.MedianTime, expected.Median);
            EXPECT_EQ(s.P99Time, expected.P99);
            EXPECT_EQ(s.P999Time, expected.P999);
            EXPECT_EQ(s.MeanTime, expected.Mean);
            // Without read blocks no block is the slowest, so the index and the LBA are left
            // unchecked then.
            if (s.ReadBlocks() > 0) {
                EXPECT_EQ(s.SlowestIndex, expected.SlowestIndex);
                EXPECT_EQ(s.SlowestLba, log[size_t(expected.SlowestIndex)].Lba);
            }
        }
    }
}

TEST(SummaryTest, BoundsOptionChangesTheCategories) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "five.bin", FiveRecords());
    // The bounds are given in milliseconds. -20 and 500 us fall under 1 ms, 3000 and 3001 under 4
    // ms, and 600000 under 1000 ms, which gives 2, 0, 2, 0, 1, 0.
    const TToolRun run = RunTool({"summary", "--format", "json", "--bounds", "1,2,4,8,1000", path});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const auto json = nlohmann::json::parse(run.Out);
    std::vector<int> counts;
    for (const auto& category : json["categories"]) counts.push_back(category["count"]);
    EXPECT_EQ(counts, (std::vector<int>{2, 0, 2, 0, 1, 0}));
    // The label follows the bound that was given, without decimals for a whole number.
    EXPECT_EQ(json["categories"][4]["label"], "≤1000");
}

TEST(SummaryTest, WrongUsageGivesExitCodeOneAndTheUsageText) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "five.bin", FiveRecords());
    // Besides missing and unknown words, the rows cover bounds of the wrong number, bounds that do
    // not rise (10 twice) and a number with a letter after it.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"summary"},
        {"frobnicate", path},
        {"summary", "--format", "xml", path},
        {"summary", "--bounds", "3,10,50,150", path},
        {"summary", "--bounds", "3,10,10,150,500", path},
        {"summary", "--bounds", "3,10,5x,150,500", path},
        {"summary", "--unknown", path},
    };
    for (const auto& arguments : cases) {
        const TToolRun run = RunTool(arguments);
        EXPECT_EQ(run.Code, 1) << testing::PrintToString(arguments);
        EXPECT_EQ(run.Out, "");
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the name of the tool.
        EXPECT_EQ(run.Err.rfind("zelkstat: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find("Использование: zelkstat"), std::string::npos) << run.Err;
    }
    // Help that was asked for is a result and not an error: it goes to standard output with code
    // 0, and the error stream stays empty.
    const TToolRun help = RunTool({"summary", "--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find("Использование: zelkstat summary"), std::string::npos) << help.Out;
    EXPECT_EQ(help.Err, "");
}

}  // namespace
