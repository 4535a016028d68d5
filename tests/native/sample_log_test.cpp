/*
 * Checks the generator of sample logs against the file layout: a length field of four bytes,
 * header text up to that length, then records of 16 bytes. Logs are built in memory and read back
 * with the small helpers here, which decode the bytes on their own, and the values are compared
 * with SampleLba and SampleTime for the same seed and index. The written file is then compared
 * with the bytes built in memory, so the layout tests vouch for both. The last tests look at the
 * mix of times, which other tests need to contain rare and boundary values.
 */
#include "sample_log.h"
#include "scan_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A header length counts the four bytes of the length field as well as the text; a length of -1 in
// the options asks for this one.
const int64_t DefaultHeaderLength = 4 + int64_t(StandardHeaderTextCp866().size());

// Needs at least four bytes, so callers check the size first.
uint32_t LengthField(const std::vector<uint8_t>& bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

struct TRecord {
    int64_t Lba, Time;
};

// In place, as the viewer reads them: no alignment assumed.
TRecord RecordAt(const std::vector<uint8_t>& bytes, int64_t headerLength, int64_t index) {
    TRecord record;
    // With a header length of 5, record 2 starts at 5 + 32 = 37: its Lba takes bytes 37 to 44 and
    // its Time 45 to 52.
    std::memcpy(&record.Lba, bytes.data() + headerLength + 16 * index, 8);
    std::memcpy(&record.Time, bytes.data() + headerLength + 16 * index + 8, 8);
    return record;
}

// The viewer's default categories, 0..5.
int Category(int64_t time) {
    // Each bound belongs to the category below it: 3000 is in 0, 3001 in 1, 500001 in 5, and a
    // negative time falls in 0. The check for 5 in the loop also keeps the index inside the five
    // bounds.
    static const int64_t bounds[] = {3000, 10000, 50000, 150000, 500000};
    int category = 0;
    while (category < 5 && time > bounds[category]) ++category;
    return category;
}

// Opens at the end so that tellg gives the size, then goes back to read. The file must exist, so
// the tests assert that the write succeeded before they call this.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(size_t(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Taking uint8_t lets values above 0x7F stand in braces, which a list of signed char would refuse
// as narrowing.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// The size formula holds for lengths 1 to 3 too, where the length field reaches into the first
// record: length 1 with one record gives 17 bytes, not 20.
TEST(SampleLog, SizeIsHeaderLengthPlusWholeRecordsAndTheLengthFieldReadsBack) {
    const int64_t headerLengths[] = {1, 2, 3, 4, 5, 17, -1};
    const int64_t recordCounts[] = {1, 3, 1000};
    for (int64_t headerLength : headerLengths) {
        for (int64_t records : recordCounts) {
            const auto bytes = MakeSampleLog({records, headerLength, 1});
            const int64_t expected = headerLength == -1 ? DefaultHeaderLength : headerLength;
            EXPECT_EQ(int64_t(bytes.size()), expected + 16 * records) << headerLength << "/" << records;
            ASSERT_GE(bytes.size(), 4u);
            EXPECT_EQ(LengthField(bytes), uint32_t(expected)) << headerLength << "/" << records;
        }
    }
    // No records is a file too, as long as the length field fits.
    EXPECT_EQ(MakeSampleLog({0, 4, 1}).size(), 4u);
    // With no records, the standard header makes up the whole file.
    EXPECT_EQ(int64_t(MakeSampleLog({0, -1, 1}).size()), DefaultHeaderLength);
}

TEST(SampleLog, RejectsOptionsThatDescribeNoFile) {
    // In the last case the records alone take 2^63 - 16 bytes, so a header of 64 no longer fits in
    // int64_t. The check has to come before the sum, which would overflow.
    const SampleLogOptions cases[] = {
        {10, 0, 1}, {10, -2, 1}, {10, INT64_MIN, 1},  // header length below 1, other than -1
        {10, 0x100000000, 1},                          // does not fit the 4-byte field
        {-1, 4, 1}, {-1, -1, 1},                       // negative record count
        {0, 1, 1}, {0, 3, 1},                          // shorter than the length field
        {INT64_MAX / 16, 64, 1},                       // size beyond int64_t
    };
    const auto path = std::filesystem::temp_directory_path() / "sample_log_test_rejected.log";
    // A file left by an earlier run would make the exists check below fail, though nothing was
    // written now.
    std::filesystem::remove(path);
    for (const auto& options : cases) {
        // A length of 0 is the sign of refused options, as no valid header is that short.
        EXPECT_EQ(SampleHeaderLength(options), 0) << options.RecordCount << "/" << options.HeaderLength;
        EXPECT_TRUE(MakeSampleLog(options).empty()) << options.RecordCount << "/" << options.HeaderLength;
        EXPECT_FALSE(WriteSampleLog(path.string(), options)) << options.RecordCount << "/" << options.HeaderLength;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The largest value the field can hold is still accepted. Only the length is asked for, since
    // building this log would take 4 GiB.
    EXPECT_EQ(SampleHeaderLength({0, 0xFFFFFFFF, 1}), 0xFFFFFFFF);
}

TEST(SampleLog, HeaderBytesAreTheStandardTextTruncatedOrPaddedWithSpaces) {
    const std::string text = StandardHeaderTextCp866();
    const struct { int64_t headerLength; std::string header; } cases[] = {
        {-1, text},
        {4, ""},
        {5, text.substr(0, 1)},
        {DefaultHeaderLength - 1, text.substr(0, text.size() - 1)},
        {DefaultHeaderLength + 10, text + std::string(10, ' ')},
    };
    for (const auto& c : cases) {
        const auto bytes = MakeSampleLog({2, c.headerLength, 1});
        // The 32 is two records of 16 bytes. The size is asserted first because the next line
        // steps 4 bytes in from the front and 32 back from the end.
        ASSERT_EQ(bytes.size(), 4 + c.header.size() + 32) << c.headerLength;
        EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end() - 32), c.header) << c.headerLength;
    }
}

TEST(SampleLog, StandardHeaderIsCp866WithBlanksToTrim) {
    const std::string cp866 = StandardHeaderTextCp866();
    const std::string utf8 = StandardHeaderTextUtf8();
    const struct { std::string utf8, cp866; } words[] = {
        {u8"Модель:", Bytes({0x8C, 0xAE, 0xA4, 0xA5, 0xAB, 0xEC, ':'})},
        {u8"Ёмкость:", Bytes({0xF0, 0xAC, 0xAA, 0xAE, 0xE1, 0xE2, 0xEC, ':'})},
        {u8"Серийный номер:", Bytes({0x91, 0xA5, 0xE0, 0xA8, 0xA9, 0xAD, 0xEB, 0xA9, ' ', 0xAD, 0xAE, 0xAC, 0xA5, 0xE0, ':'})},
        {u8"ещё", Bytes({0xA5, 0xE9, 0xF1})},
        {u8"\r\nДата проверки:", Bytes({'\r', '\n', 0x84, 0xA0, 0xE2, 0xA0, ' ', 0xAF, 0xE0, 0xAE, 0xA2, 0xA5, 0xE0, 0xAA, 0xA8, ':'})},
    };
    for (const auto& word : words) {
        EXPECT_NE(utf8.find(word.utf8), std::string::npos) << word.utf8;
        EXPECT_NE(cp866.find(word.cp866), std::string::npos) << word.utf8;
    }
    // One byte per character; nothing outside ASCII and the Cyrillic rows.
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
    // characters: a Cyrillic letter has two bytes and counts once.
    for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(cp866.size(), characters);
    // In CP866 the Cyrillic letters lie in 0x80 to 0xAF and 0xE0 to 0xF1, the last two being Ё and
    // ё; the gap between holds box drawing characters.
    for (unsigned char c : cp866) EXPECT_TRUE(c <= 0xAF || (c >= 0xE0 && c <= 0xF1)) << int(c);
    // Both ends carry blanks, and more than one kind, for the reader to trim.
    EXPECT_EQ(cp866.substr(0, 4), "\r\n  ");
    EXPECT_EQ(cp866.substr(cp866.size() - 4), " \r\n\t");
    EXPECT_EQ(utf8.substr(0, 4), "\r\n  ");
    EXPECT_EQ(utf8.substr(utf8.size() - 4), " \r\n\t");
    size_t lineBreaks = 0;
    // Moving on by 2 steps past the pair just found, so each line break counts once and the search
    // ends.
    for (size_t at = 0; (at = cp866.find("\r\n", at)) != std::string::npos; at += 2) ++lineBreaks;
    EXPECT_GE(lineBreaks, 5u) << "several lines";
}

TEST(SampleLog, SameSeedSameBytesOtherSeedOtherRecords) {
    const auto first = MakeSampleLog({5000, -1, 7});
    EXPECT_EQ(MakeSampleLog({5000, -1, 7}), first);
    const auto other = MakeSampleLog({5000, -1, 8});
    ASSERT_EQ(other.size(), first.size());
    // The seed affects the records only, so the headers of both logs must agree byte for byte.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + DefaultHeaderLength, other.begin()));
    int differentTimes = 0;
    for (int64_t i = 0; i < 5000; ++i)
        differentTimes += RecordAt(first, DefaultHeaderLength, i).Time != RecordAt(other, DefaultHeaderLength, i).Time;
    EXPECT_GT(differentTimes, 4000);
    // A longer log of the same seed only appends.
    const auto longer = MakeSampleLog({7000, -1, 7});
    // This holds only while a record depends on the seed and its index, not on the number of
    // records.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), longer.begin()));
}

TEST(SampleLog, RecordsReadBackAtAnyAlignment) {
    // These lengths put the records at odd and even offsets, most of them not multiples of 8.
    const int64_t headerLengths[] = {4, 5, 6, 7, 17, 20, -1};
    for (int64_t headerLength : headerLengths) {
        const auto bytes = MakeSampleLog({3000, headerLength, 3});
        const int64_t at = headerLength == -1 ? DefaultHeaderLength : headerLength;
        for (int64_t i = 0; i < 3000; ++i) {
            const TRecord record = RecordAt(bytes, at, i);
            ASSERT_EQ(record.Lba, SampleLba(i)) << headerLength << " #" << i;
            ASSERT_EQ(record.Time, SampleTime(3, i)) << headerLength << " #" << i;
        }
    }
    EXPECT_EQ(SampleLba(0), 63);
    EXPECT_EQ(SampleLba(1) - SampleLba(0), 256);
}

// The writer lays the records from offset L and the length field over them.
TEST(SampleLog, LengthFieldBelowFourOverwritesTheLowBytesOfTheFirstLba) {
    for (int64_t headerLength : {1, 2, 3}) {
        const auto bytes = MakeSampleLog({50, headerLength, 1});
        const TRecord first = RecordAt(bytes, headerLength, 0);
        // For length 3 the field and the first Lba share one byte, for length 1 three bytes. The
        // shared bytes are the upper ones of a small number and so are zero, which clears the low
        // 8 or 24 bits of the Lba: 63 becomes 0.
        const int64_t mask = ~((int64_t(1) << (8 * (4 - headerLength))) - 1);
        EXPECT_EQ(first.Lba, SampleLba(0) & mask) << headerLength;
        EXPECT_NE(first.Lba, SampleLba(0)) << headerLength << ": the fixture should show the overlap";
        // The overlap is at most three bytes and the Time starts eight bytes into the record, so
        // it stays whole.
        EXPECT_EQ(first.Time, SampleTime(1, 0)) << headerLength;
        for (int64_t i = 1; i < 50; ++i) {
            EXPECT_EQ(RecordAt(bytes, headerLength, i).Lba, SampleLba(i)) << headerLength << " #" << i;
            EXPECT_EQ(RecordAt(bytes, headerLength, i).Time, SampleTime(1, i)) << headerLength << " #" << i;
        }
    }
}

class SampleLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run side by side do
        // not touch each other's file.
        path_ = std::filesystem::temp_directory_path() /
                (std::string("sample_log_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    }
    // Removing a path that does not exist is no error, which the test of the failed write relies
    // on.
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path path_;
};

TEST_F(SampleLogFile, WriteGivesTheBytesOfMake) {
    // More than one write block, with records across the block edges.
    const SampleLogOptions cases[] = {
        {1, 1, 1}, {3, 3, 9}, {10, 2, 1}, {0, -1, 1}, {100, -1, 1},
        {65536 * 2 + 7, 5, 2}, {65536, 1, 4}, {65536 + 1, -1, 1}, {70000, 65536 * 16 + 3, 1},
    };
    // The cases share one path and some are shorter than the one before, so leftovers of the
    // earlier file would show as well.
    for (const auto& options : cases) {
        ASSERT_TRUE(WriteSampleLog(path_.string(), options)) << options.RecordCount << "/" << options.HeaderLength;
        EXPECT_TRUE(ReadFileBytes(path_) == MakeSampleLog(options)) << options.RecordCount << "/" << options.HeaderLength;
    }
}

TEST_F(SampleLogFile, WriteReplacesALongerFile) {
    ASSERT_TRUE(WriteSampleLog(path_.string(), {5000, -1, 1}));
    // The second log has only 4 + 160 = 164 bytes; without truncation the tail of the first would
    // follow them.
    ASSERT_TRUE(WriteSampleLog(path_.string(), {10, 4, 1}));
    EXPECT_EQ(ReadFileBytes(path_), MakeSampleLog({10, 4, 1}));
}

TEST_F(SampleLogFile, WriteFailsIntoAMissingFolder) {
    // Nothing exists at path_ in this test, so the folder below it is missing, and the writer is
    // expected to fail rather than create it.
    EXPECT_FALSE(WriteSampleLog((path_ / "no" / "such.log").string(), {10, 4, 1}));
}

TEST(SampleLogTimes, EveryCategoryOccursInTenThousandRecords) {
    const auto bytes = MakeSampleLog({10000, -1, 1});
    std::array<int, 6> counts{};
    for (int64_t i = 0; i < 10000; ++i) ++counts[Category(RecordAt(bytes, DefaultHeaderLength, i).Time)];
    for (int category = 0; category < 6; ++category) EXPECT_GT(counts[category], 0) << category;
    // Not only the default seed: the rare values are placed, not left to chance.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        // Asks SampleTime directly instead of building twenty logs; the header and the layout play
        // no part here.
        std::array<int, 6> seen{};
        for (int64_t i = 0; i < 10000; ++i) ++seen[Category(SampleTime(seed, i))];
        for (int category = 0; category < 6; ++category) EXPECT_GT(seen[category], 0) << seed << ": " << category;
    }
}

TEST(SampleLogTimes, MixOfFastSlowBandsBoundsAndNegatives) {
    const int64_t records = 100000;
    std::array<int64_t, 6> counts{};
    int64_t fast = 0, longestSlowRun = 0, run = 0, minimum = INT64_MAX, maximum = INT64_MIN;
    // Both sides of the last bound are listed, 500000 and 500001, so that tests using these logs
    // meet a wrong comparison there.
    std::vector<int64_t> exact = {3000, 10000, 50000, 150000, 500000, 500001, -1, -1000};
    std::vector<int> exactCounts(exact.size());
    for (int64_t i = 0; i < records; ++i) {
        const int64_t time = SampleTime(1, i);
        ++counts[Category(time)];
        fast += time >= 50 && time <= 2999;
        // Counts neighbouring slow records and falls back to 0 at any other time. Slow times
        // scattered at random would seldom reach 16 in a row, so the longest run shows that they
        // come in bands.
        run = time > 3000 && time <= 500000 ? run + 1 : 0;
        longestSlowRun = std::max(longestSlowRun, run);
        minimum = std::min(minimum, time);
        maximum = std::max(maximum, time);
        for (size_t k = 0; k < exact.size(); ++k) exactCounts[k] += time == exact[k];
    }
    EXPECT_GT(fast, records * 80 / 100);
    EXPECT_LT(fast, records * 90 / 100);
    EXPECT_GE(longestSlowRun, 16) << "bands of slow blocks";
    EXPECT_GT(counts[5], 0);
    // For 100000 records the limit is 200, or 20 in ten thousand.
    EXPECT_LT(counts[5], records / 500) << "a few per ten thousand above 500 ms";
    EXPECT_GE(minimum, -1000);
    EXPECT_LE(maximum, 5000000);
    for (size_t k = 0; k < exact.size(); ++k) EXPECT_GT(exactCounts[k], 0) << exact[k];
    int64_t negative = 0;
    for (int64_t i = 0; i < records; ++i) negative += SampleTime(1, i) < 0;
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, records / 1000);
}

TEST(SampleLogTimes, UnreadableBlocksAreSpreadEvenlyAndTheOthersKeepTheirTimes) {
    // The indices are the middles of equal stretches of Records / Unreadable records, rounded
    // down: 10 and 3 give stretches of 3, whose middles are 1, 4 and 7. With one record to a
    // stretch the middle is the record itself.
    const struct {
        int64_t Records, Unreadable;
        std::vector<int64_t> Indices;
    } cases[] = {
        {10, 0, {}},
        {10, 1, {5}},
        {10, 3, {1, 4, 7}},
        {20, 6, {1, 4, 7, 10, 13, 16}},  // the last two records are past the sixth stretch
        {4, 4, {0, 1, 2, 3}},
        {1, 1, {0}},
    };
    for (const auto& c : cases)
        for (bool rescan : {false, true}) {
            // The header length keeps its default, which the size check below expects to be the
            // standard header.
            SampleLogOptions options;
            options.RecordCount = c.Records;
            options.Seed = 3;
            options.Rescan = rescan;
            options.Unreadable = c.Unreadable;
            const auto bytes = MakeSampleLog(options);
            ASSERT_EQ(int64_t(bytes.size()), DefaultHeaderLength + 16 * c.Records);
            std::vector<int64_t> unreadable;
            for (int64_t i = 0; i < c.Records; ++i) {
                const int64_t time = RecordAt(bytes, DefaultHeaderLength, i).Time;
                // Ties the function for a single time to the bytes of the log, for readable and
                // unreadable blocks alike.
                EXPECT_EQ(time, SampleLogTime(options, i));
                if (time == UnreadableBlockTime)
                    unreadable.push_back(i);
                else
                    EXPECT_EQ(time, rescan ? RescanTime(3, i, c.Records) : SampleTime(3, i)) << i;
            }
            EXPECT_EQ(unreadable, c.Indices) << c.Records << "/" << c.Unreadable;
        }
    // Both lie just outside the valid range, 0 to the 10 records of the log, and are refused like
    // the other bad options, with length 0 and no bytes.
    for (int64_t wrong : {int64_t(-1), int64_t(11)}) {
        SampleLogOptions options;
        options.RecordCount = 10;
        options.Unreadable = wrong;
        EXPECT_EQ(SampleHeaderLength(options), 0) << wrong;
        EXPECT_TRUE(MakeSampleLog(options).empty()) << wrong;
    }
}

}  // namespace
