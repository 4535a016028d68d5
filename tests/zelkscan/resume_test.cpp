// A stopped or cut scan continued with --resume: every block once, as one
// whole scan gives; a log of another disk or block left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "errors.h"
#include "fake_disk.h"
#include "scan_job.h"

namespace {

// That is 5197 sectors: 20 whole blocks of 256 and one of 77, so a whole scan gives 21 records.
constexpr uint64_t DiskSectors = 256 * 20 + 77;  // a short last block

TScanOptions Options(bool resume, uint32_t block = 256) {
    TScanOptions options;
    options.Command = TScanCommand::Scan;
    options.Device = "/dev/fake";
    options.Log = "fake.bin";
    options.BlockSectors = block;
    options.Resume = resume;
    return options;
}

// A scan of a fresh fake disk of DiskSectors with one unreadable block into log.
int Scan(TMemoryLog& log, const TScanOptions& options, TStopCheck stop = {},
         const std::function<void(TFakeDisk&)>& change = {}) {
    // Each run gets its own clock and disk, so only the log carries anything from a stopped run to
    // the resumed one.
    TFakeClock clock;
    TFakeDisk disk(clock, DiskSectors);
    // Sector 768 opens the block with index 3, and reads that touch it fail every time.
    disk.FailAt(256 * 3, 256 * 3 + 1);
    // The change comes last, so it can alter the disk's description before the scan sees it.
    if (change) change(disk);
    TTextOut err([](const std::string&) {});
    const TScanJob job{clock, std::move(stop), {}, "zelkscan 1.08"};
    return ScanDevice(disk, log, options, job, err);
}

// The reference for the resumed logs: the same disk scanned in one run without a stop.
std::vector<TScanRecord> WholeScan() {
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false)), ExitScanUnreadable);
    return RecordsOf(log.Bytes);
}

// Of the time, only whether it marks an unreadable block is compared, not the value. The size
// check returns early, so the loop never indexes past the shorter list.
void ExpectSameRecords(const std::vector<TScanRecord>& got, const std::vector<TScanRecord>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Lba, expected[i].Lba) << "record " << i;
        EXPECT_EQ(got[i].Time == UnreadableBlockTime, expected[i].Time == UnreadableBlockTime) << "record " << i;
    }
}

// The count is shared because a std::function may be copied, and a copy with its own count would
// start anew. With 7, the seventh call is the first to answer true, and the test below finds seven
// records.
TStopCheck StopAfter(int blocks) {
    auto count = std::make_shared<int>(0);
    return [count, blocks] { return ++*count >= blocks; };
}

bool Holds(const std::string& header, const std::string& line) { return header.find(line) != std::string::npos; }

TEST(Resume, AfterAStopGivesTheBlocksOfOneWholeScan) {
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false), StopAfter(7)), ExitScanStopped);
    EXPECT_EQ(RecordsOf(log.Bytes).size(), 7u);
    EXPECT_TRUE(Holds(HeaderOf(log.Bytes), "Прервана: да"));
    const std::string start = HeaderOf(log.Bytes).substr(HeaderOf(log.Bytes).find("Начало: "), 27);

    EXPECT_EQ(Scan(log, Options(true)), ExitScanUnreadable);
    ExpectSameRecords(RecordsOf(log.Bytes), WholeScan());
    const std::string header = HeaderOf(log.Bytes);
    // The interruption line has to go once the scan is complete.
    EXPECT_FALSE(Holds(header, "Прервана"));
    EXPECT_TRUE(Holds(header, start)) << "the start of the first run stays";
    // The unreadable block was met in the first run, so its count has to carry over into the
    // resumed one.
    EXPECT_TRUE(Holds(header, "Нечитаемых блоков: 1"));
}

// The runs cover blocks 0 to 4, 5 to 9 and 10 to 20. The unreadable block 3 falls in the first, so
// the two later runs must each keep its count without meeting it again.
TEST(Resume, TwoStopsAndTheUnreadableBlockBeforeThem) {
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false), StopAfter(5)), ExitScanStopped);
    EXPECT_EQ(Scan(log, Options(true), StopAfter(5)), ExitScanStopped);
    EXPECT_TRUE(Holds(HeaderOf(log.Bytes), "Нечитаемых блоков: 1"));
    EXPECT_EQ(Scan(log, Options(true)), ExitScanUnreadable);
    ExpectSameRecords(RecordsOf(log.Bytes), WholeScan());
    EXPECT_TRUE(Holds(HeaderOf(log.Bytes), "Нечитаемых блоков: 1"));
}

// A power failure or a kill leaves a partial last record, or a header whose
// end and count were never written.
TEST(Resume, AfterACutRecordGivesTheBlocksOfOneWholeScan) {
    for (size_t cut : {1u, 9u, 15u}) {
        TMemoryLog log;
        EXPECT_EQ(Scan(log, Options(false), StopAfter(9)), ExitScanStopped);
        // A record takes 16 bytes, so this leaves eight whole records and 1, 9 or 15 bytes of the
        // ninth. The resumed scan has to drop that piece and read the ninth block again.
        log.Bytes.resize(log.Bytes.size() - 16 + cut);
        EXPECT_EQ(Scan(log, Options(true)), ExitScanUnreadable);
        ExpectSameRecords(RecordsOf(log.Bytes), WholeScan());
        EXPECT_EQ((log.Bytes.size() - 4096) % 16, 0u);
    }
}

TEST(Resume, AFinishedLogReadsNothingMore) {
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false)), ExitScanUnreadable);
    const std::vector<TScanRecord> before = RecordsOf(log.Bytes);
    // The exit code still tells of the unreadable block, though it was an earlier run that found
    // it.
    EXPECT_EQ(Scan(log, Options(true)), ExitScanUnreadable);
    ExpectSameRecords(RecordsOf(log.Bytes), before);
}

TEST(Resume, ALogWithOnlyItsHeaderStartsAtTheBeginning) {
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false), StopAfter(1)), ExitScanStopped);
    // Removes the one record and keeps the header of a stopped scan, so the resume has no last
    // record to go on from.
    log.Bytes.resize(4096);
    EXPECT_EQ(Scan(log, Options(true)), ExitScanUnreadable);
    ExpectSameRecords(RecordsOf(log.Bytes), WholeScan());
}

// Change alters the disk before the resume, Block is the block size asked for, and Reason is a
// piece of the message expected.
struct TRefusedCase {
    const char* Name;
    std::function<void(TFakeDisk&)> Change;
    uint32_t Block;
    const char* Reason;
};

class RefusedResumeTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedResumeTest, ChangesNothing) {
    const TRefusedCase& c = GetParam();
    TMemoryLog log;
    EXPECT_EQ(Scan(log, Options(false), StopAfter(4)), ExitScanStopped);
    log.Bytes += "\x01\x02\x03";  // a cut record, which a refusal leaves too
    const std::string before = log.Bytes;
    try {
        // No stop is given, so a resume wrongly accepted would run on to the FAIL below.
        Scan(log, Options(true, c.Block), {}, c.Change);
        FAIL() << "resumed";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find("\"fake.bin\" не продолжить"), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find(c.Reason), std::string::npos) << error.Message();
    }
    // The log is compared whole, so a refusal must come before the cut record is dropped or the
    // header rewritten.
    EXPECT_EQ(log.Bytes, before);
}

// Each case differs from the first run in one thing only; the size differs by a single sector.
// OtherBlock has an empty Change, which Scan skips. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Resume, RefusedResumeTest,
    testing::Values(
        TRefusedCase{"OtherModel", [](TFakeDisk& disk) { disk.Described().Model = "Другой"; }, 256, "диск «"},
        TRefusedCase{"OtherSerial", [](TFakeDisk& disk) { disk.Described().Serial = "X1"; }, 256, "серийный номер"},
        TRefusedCase{"OtherSize", [](TFakeDisk& disk) { disk.Described().SizeBytes += 512; }, 256, "размер"},
        TRefusedCase{"OtherBlock", {}, 128, "блок 256 секторов, а задан 128"}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return std::string(info.param.Name); });

TEST(Resume, RefusesWhatIsNoScanLog) {
    // An empty log, one shorter than the 4096-byte header, and one long enough but holding only
    // zeros.
    for (const std::string& bytes : {std::string(), std::string(100, 'x'), std::string(5000, '\0')}) {
        TMemoryLog log;
        log.Bytes = bytes;
        EXPECT_THROW(Scan(log, Options(true)), Exception);
        EXPECT_EQ(log.Bytes, bytes);
    }
}

}  // namespace
