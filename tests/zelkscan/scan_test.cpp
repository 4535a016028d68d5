// The scan over a fake disk, from the options to the log's last byte.
#include <gtest/gtest.h>

#include "errors.h"
#include "fake_disk.h"
#include "log_bytes.h"
#include "scan_job.h"
#include "scan_record.h"

namespace {

// Drives ScanDevice with a fake disk, an in-memory log and a fake clock, then judges the run by
// its exit code, its messages, the reads the disk noted and the records parsed from the log's
// bytes. The disk and the job share one clock, so the times in the log are exact numbers that can
// be compared for equality. A normal test builds the clock, the disk and the log in that order,
// calls Scan once and inspects what is left in them. Errors that end a scan early arrive as
// exceptions through Scan, and the log and the disk are still there to show how far it got.
TScanOptions ScanOptions(uint32_t block = 256) {
    TScanOptions options;
    options.Command = TScanCommand::Scan;
    options.Device = "/dev/fake";
    options.Log = "fake.bin";
    options.BlockSectors = block;
    return options;
}

struct TRun {
    int Code;
    std::string Messages;
};

// Wraps one call of ScanDevice and gathers its error text in a string. An exception from
// ScanDevice passes straight through, so a test that expects one gets no TRun and looks at the
// exception instead.
TRun Scan(TFakeDisk& disk, TMemoryLog& log, TFakeClock& clock, const TScanOptions& options,
          TStopCheck stop = {}) {
    std::string messages;
    TTextOut err([&](const std::string& text) { messages += text; });
    const TScanJob job{clock, std::move(stop), {}, "zelkscan 1.08"};
    const int code = ScanDevice(disk, log, options, job, err);
    // The return below copies messages while err is still alive, so any text err still holds has
    // to reach the string first.
    err.Flush();
    return {code, messages};
}

// The end is excluded: Steps(0, 1000, 256) gives 0, 256, 512, 768. The step must be positive, or
// the loop would not end; first at or past end gives an empty list.
std::vector<int64_t> Steps(int64_t first, int64_t end, int64_t step) {
    std::vector<int64_t> lbas;
    for (int64_t lba = first; lba < end; lba += step) lbas.push_back(lba);
    return lbas;
}

struct TRangeCase {
    const char* Name;
    uint64_t Sectors;
    uint32_t SectorBytes;
    uint32_t Block;
    // An empty value leaves that option unset, and the scan is then expected to run from sector 0
    // or up to the disk's last sector.
    std::optional<uint64_t> From, To;
    int64_t First, End;       // the sectors scanned
    uint32_t LastReadSectors; // the last read's length
};

class RangeTest : public testing::TestWithParam<TRangeCase> {};

// Every block once, in order, one aligned read each, the LBA step the block
// and the last block as long as what is left.
TEST_P(RangeTest, ReadsEveryBlockOnceInOrder) {
    const TRangeCase& c = GetParam();
    TFakeClock clock;
    TFakeDisk disk(clock, c.Sectors, c.SectorBytes);
    TMemoryLog log;
    TScanOptions options = ScanOptions(c.Block);
    options.From = c.From;
    options.To = c.To;
    EXPECT_EQ(Scan(disk, log, clock, options).Code, ExitScanDone);
    const std::vector<int64_t> expected = Steps(c.First, c.End, c.Block);
    EXPECT_EQ(LbasOf(log.Bytes), expected);
    // An assertion that stops the test, because the loop below indexes Reads() by the positions of
    // expected.
    ASSERT_EQ(disk.Reads().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // LBAs count sectors of the disk's own size, while reads are addressed in bytes: with
        // 4096-byte sectors, LBA 256 lies at byte 1048576.
        EXPECT_EQ(disk.Reads()[i].Offset, uint64_t(expected[i]) * c.SectorBytes);
        const uint32_t sectors = i + 1 < expected.size() ? c.Block : c.LastReadSectors;
        EXPECT_EQ(disk.Reads()[i].Length, sectors * c.SectorBytes) << "read " << i;
    }
    for (const TScanRecord& record : RecordsOf(log.Bytes)) EXPECT_EQ(record.Time, FakeReadTime);
    // The header takes the first 4096 bytes and a record 16, so a remainder would mean a torn
    // record.
    EXPECT_EQ((log.Bytes.size() - 4096) % 16, 0u);
}

// In FromTo the blocks are counted from From and not from multiples of the block: To is 63 + 768 +
// 10 = 841, the reads start at 63, 319, 575 and 831, and the last has 10 sectors. That also shows
// To as an exclusive end. In FourKSectors the last read is 300 - 256 = 44 sectors.
INSTANTIATE_TEST_SUITE_P(
    Scan, RangeTest,
    testing::Values(TRangeCase{"Whole", 2048, 512, 256, {}, {}, 0, 2048, 256},
                    TRangeCase{"ShortLast", 1000, 512, 256, {}, {}, 0, 1000, 1000 - 768},
                    TRangeCase{"OneSectorBlocks", 5, 512, 1, {}, {}, 0, 5, 1},
                    TRangeCase{"BlockLargerThanDisk", 100, 512, 256, {}, {}, 0, 100, 100},
                    TRangeCase{"FromTo", 4096, 512, 256, 63, 63 + 256 * 3 + 10, 63, 63 + 256 * 3 + 10, 10},
                    TRangeCase{"FourKSectors", 300, 4096, 128, {}, {}, 0, 300, 300 - 256}),
    [](const testing::TestParamInfo<TRangeCase>& info) { return std::string(info.param.Name); });

TEST(Scan, SlowAndUnreadableBlocksGetTheirTimes) {
    TFakeClock clock;
    TFakeDisk disk(clock, 256 * 8);
    // The ranges are half-open and cover one sector each: 512 lies in block 2 and 1280 in block 5.
    // One such sector is enough to set the record of its whole block.
    disk.SlowAt(256 * 2, 256 * 2 + 1, 180000);
    disk.FailAt(256 * 5, 256 * 5 + 1);
    TMemoryLog log;
    EXPECT_EQ(Scan(disk, log, clock, ScanOptions()).Code, ExitScanUnreadable);
    std::vector<int64_t> times;
    for (const TScanRecord& record : RecordsOf(log.Bytes)) times.push_back(record.Time);
    // The slow time stands in place of the ordinary 40, not on top of it, and the two blocks after
    // the unreadable one are still scanned.
    EXPECT_EQ(times, (std::vector<int64_t>{40, 40, 180000, 40, 40, UnreadableBlockTime, 40, 40}));
    EXPECT_NE(HeaderOf(log.Bytes).find("Нечитаемых блоков: 1"), std::string::npos);
}

// Reads follows from the two numbers before it: the failures plus one successful read, but no more
// than Retries + 1. One failure with three retries gives 2 reads; two failures with one retry also
// give 2, and both have failed.
struct TRetryCase {
    const char* Name;
    int Failures;  // of the block's reads before one succeeds (-1: never)
    uint32_t Retries;
    size_t Reads;  // of that block
    int64_t Time;
};

class RetryTest : public testing::TestWithParam<TRetryCase> {};

// A failed block is read up to Retries more times; its record keeps the
// block's LBA and the time of all its reads, or the unreadable time.
TEST_P(RetryTest, ReadsAFailedBlockAgain) {
    const TRetryCase& c = GetParam();
    TFakeClock clock;
    TFakeDisk disk(clock, 256 * 3);
    disk.FailAt(256, 257, c.Failures);
    TMemoryLog log;
    TScanOptions options = ScanOptions();
    options.Retries = c.Retries;
    const int code = Scan(disk, log, clock, options).Code;
    EXPECT_EQ(code, c.Time == UnreadableBlockTime ? ExitScanUnreadable : ExitScanDone);
    // Blocks 0 and 2 take one read each; the rest belong to the failing block 1.
    EXPECT_EQ(disk.Reads().size(), 2 + c.Reads);
    EXPECT_EQ(LbasOf(log.Bytes), (std::vector<int64_t>{0, 256, 512}));
    EXPECT_EQ(RecordsOf(log.Bytes)[1].Time, c.Time);
}

INSTANTIATE_TEST_SUITE_P(Scan, RetryTest,
                         testing::Values(TRetryCase{"NoRetries", -1, 0, 1, UnreadableBlockTime},
                                         TRetryCase{"AllRetriesFail", -1, 3, 4, UnreadableBlockTime},
                                         TRetryCase{"SecondReadSucceeds", 1, 3, 2, 2 * FakeReadTime},
                                         TRetryCase{"TooFewRetries", 2, 1, 2, UnreadableBlockTime}),
                         [](const testing::TestParamInfo<TRetryCase>& info) { return std::string(info.param.Name); });

// A reader looking at the log at any moment sees whole records, the
// newest no older than the write period.
TEST(Scan, WritesWholeRecordsEveryQuarterSecond) {
    TFakeClock clock;
    TFakeDisk disk(clock, 256 * 40);
    // Every read takes 100 ms, so the third one is the first to pass a quarter of a second, hence
    // the limit of three records per write below.
    disk.SlowAt(0, 256 * 40, 100000);
    TMemoryLog log;
    EXPECT_EQ(Scan(disk, log, clock, ScanOptions()).Code, ExitScanDone);
    // The header, then records at most three blocks (300 ms) behind.
    ASSERT_GE(log.SizesAfterWrites.size(), 2u);
    EXPECT_EQ(log.SizesAfterWrites.front(), 4096u);
    uint64_t previous = 4096;
    // The first entry is the header, checked above, and the last one is left out, so the limits
    // apply to the writes made while the scan runs.
    for (size_t i = 1; i + 1 < log.SizesAfterWrites.size(); ++i) {
        const uint64_t size = log.SizesAfterWrites[i];
        if (size == 4096) continue;  // the header rewritten at the end
        EXPECT_EQ((size - 4096) % 16, 0u);
        // Both sizes are unsigned, so a log that shrank would wrap to a huge difference and fail
        // here too.
        EXPECT_LE(size - previous, 3 * 16u) << "write " << i;
        previous = size;
    }
    EXPECT_EQ(log.Flushes, 1);
}

TEST(Scan, AVanishedDiskKeepsTheRecordsAndMarksTheHeader) {
    TFakeClock clock;
    TFakeDisk disk(clock, 256 * 10);
    // The disk disappears at sector 1024, after four whole blocks, so the log must end with the
    // record of LBA 768 and hold none for the block that met the loss.
    disk.GoneFrom(256 * 4);
    TMemoryLog log;
    const TRun run = Scan(disk, log, clock, ScanOptions());
    EXPECT_EQ(run.Code, ExitScanFailed);
    EXPECT_EQ(LbasOf(log.Bytes), (std::vector<int64_t>{0, 256, 512, 768}));
    EXPECT_NE(HeaderOf(log.Bytes).find("Прервана: да"), std::string::npos);
    EXPECT_NE(run.Messages.find("\"/dev/fake\""), std::string::npos);
    EXPECT_NE(run.Messages.find("Нет такого устройства"), std::string::npos);
}

TEST(Scan, ALogThatCannotBeWrittenRaisesItsMessage) {
    TFakeClock clock;
    TFakeDisk disk(clock, 256 * 10);
    TMemoryLog log;
    log.FailWritesFrom = 1;  // the header goes, the first records do not
    try {
        Scan(disk, log, clock, ScanOptions());
        // FAIL returns from the test after noting the failure, so the handler below sees only what
        // Scan has thrown.
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find("Нет места"), std::string::npos);
    }
}

struct TBadRangeCase {
    const char* Name;
    std::optional<uint64_t> From, To;
    const char* Message;
};

class BadRangeTest : public testing::TestWithParam<TBadRangeCase> {};

// The range can be judged only against the disk's size, yet before the header is written: both the
// log and the list of reads must still be empty after the exception.
TEST_P(BadRangeTest, IsAUsageErrorAndNothingIsWritten) {
    const TBadRangeCase& c = GetParam();
    TFakeClock clock;
    TFakeDisk disk(clock, 1000);
    TMemoryLog log;
    TScanOptions options = ScanOptions();
    options.From = c.From;
    options.To = c.To;
    try {
        Scan(disk, log, clock, options);
        FAIL() << "no usage error";
    } catch (const TScanUsageError& error) {
        EXPECT_NE(error.Message.find(c.Message), std::string::npos) << error.Message;
    }
    EXPECT_TRUE(log.Bytes.empty());
    EXPECT_TRUE(disk.Reads().empty());
}

TEST(Scan, AnEmptyDiskIsNamedAndNothingIsWritten) {
    TFakeClock clock;
    TFakeDisk disk(clock, 0);
    TMemoryLog log;
    try {
        Scan(disk, log, clock, ScanOptions());
        FAIL() << "scanned";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Диск \"/dev/fake\" пуст: на нём нет ни одного сектора");
    }
    EXPECT_TRUE(log.Bytes.empty());
}

// With 1000 sectors the last LBA is 999, so a From of 1000 is already out. To is an exclusive end,
// so its case takes 1001, one past the size.
INSTANTIATE_TEST_SUITE_P(
    Scan, BadRangeTest,
    testing::Values(TBadRangeCase{"FromAtTheEnd", 1000, {}, "--from (1000) за концом диска: на нём 1000 секторов"},
                    TBadRangeCase{"FromBeyond", 5000, {}, "--from (5000) за концом диска"},
                    TBadRangeCase{"ToBeyond", {}, 1001, "--to (1001) за концом диска"}),
    [](const testing::TestParamInfo<TBadRangeCase>& info) { return std::string(info.param.Name); });

}  // namespace
