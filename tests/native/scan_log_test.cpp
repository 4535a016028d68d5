#include "scan_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "categories.h"

namespace {

// A log image: the 4-byte length field, then header bytes, then padding up to
// size (records are whatever bytes follow the header block).
std::vector<uint8_t> Image(uint32_t headerLength, size_t size, const std::string& header = "") {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data() + 4, header.data(), std::min(header.size(), size - 4));
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(headerLength >> (8 * i));
    return bytes;
}

std::string HeaderOf(const std::vector<uint8_t>& bytes, const TLogLayout& layout) {
    return std::string(bytes.begin() + layout.HeaderBegin, bytes.begin() + layout.HeaderEnd);
}

TEST(LocateLogParts, RejectsBadHeaderLengthsAndRecordAreas) {
    const struct { uint32_t headerLength; size_t size; } cases[] = {
        {0, 20}, {20, 20}, {21, 20}, {0xFFFFFFFF, 20},  // L = 0, L = S, L > S
        {1, 4}, {2, 4}, {3, 4}, {4, 4},                 // a 4-byte file is never a log
        {4, 4 + 15}, {4, 4 + 17}, {10, 10 + 31},        // remainders that are not whole records
    };
    for (const auto& c : cases) {
        const auto bytes = Image(c.headerLength, c.size);
        TLogLayout layout;
        EXPECT_FALSE(LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout)) << c.headerLength << "/" << c.size;
    }
}

TEST(LocateLogParts, AcceptsAnyHeaderLengthThatLeavesWholeRecords) {
    const struct { uint32_t headerLength; size_t size; int32_t records; } cases[] = {
        {1, 17, 1}, {2, 18, 1}, {3, 35, 2},  // the records begin inside the length field
        {4, 20, 1}, {5, 21, 1}, {17, 17 + 160, 10}, {4, 4 + 16 * 1000, 1000},
    };
    for (const auto& c : cases) {
        const auto bytes = Image(c.headerLength, c.size);
        TLogLayout layout;
        ASSERT_TRUE(LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout)) << c.headerLength;
        EXPECT_EQ(layout.RecordsOffset, c.headerLength);
        EXPECT_EQ(layout.RecordCount, c.records);
        EXPECT_GE(layout.RecordCount, 1);
        if (c.headerLength <= 5) {
            EXPECT_EQ(HeaderOf(bytes, layout), c.headerLength == 5 ? std::string(1, '\0') : "");
        }
    }
}

TEST(LocateLogParts, TrimsOnlyTheFourBlanksAtEitherEnd) {
    const struct { std::string header; std::string text; } cases[] = {
        {"\t\r\n Диск 1\r\nМодель \r\n  ", "Диск 1\r\nМодель"},
        {" \t\r\n\r\n ", ""},
        {std::string("\0 a \x01", 5), std::string("\0 a \x01", 5)},  // NUL and control bytes stay
        {"\x0B" "a\x0C", "\x0B" "a\x0C"},                               // vertical tab, form feed: not blanks
        {"a", "a"},
    };
    for (const auto& c : cases) {
        const uint32_t headerLength = uint32_t(4 + c.header.size());
        const auto bytes = Image(headerLength, headerLength + 16, c.header);
        TLogLayout layout;
        ASSERT_TRUE(LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout));
        EXPECT_EQ(HeaderOf(bytes, layout), c.text);
    }
}

TEST(LocateLogParts, HeaderTextNeverReachesIntoTheRecords) {
    // The first record's bytes are text-like; the header still ends at L - 1.
    auto bytes = Image(8, 8 + 16, "ab  ");
    std::memcpy(bytes.data() + 8, "cdefghijklmnopqr", 16);
    TLogLayout layout;
    ASSERT_TRUE(LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout));
    EXPECT_EQ(HeaderOf(bytes, layout), "ab");
}

TEST(PublishLog, ReadsUnalignedRecordsInPlaceAndCounts) {
    const uint32_t headerLength = 7;  // records at an odd offset
    std::vector<uint8_t> bytes = Image(headerLength, headerLength + 3 * 16, "xyz");
    const TScanRecord records[3] = {{-1, 2999}, {INT64_MAX, 3001}, {42, 500001}};
    std::memcpy(bytes.data() + headerLength, records, sizeof records);

    TLogLayout layout;
    ASSERT_TRUE(LocateLogParts(bytes.data(), uint32_t(bytes.size()), layout));
    const TScanLog log = ScanLogOf(bytes.data(), layout, "C:\\logs\\scan1.bin", "xyz");
    EXPECT_EQ(log.FileName, "C:\\logs\\scan1.bin");
    EXPECT_EQ(log.HeaderText, "xyz");
    ASSERT_EQ(log.RecordCount, 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(log.Records), bytes.data() + headerLength);
    // Copies: a reference to a packed field would be misaligned.
    EXPECT_EQ(int64_t{log.Records[1].Lba}, INT64_MAX);
    EXPECT_EQ(int64_t{log.Records[2].Time}, 500001);
    EXPECT_EQ(CountCategories(log.Records, log.RecordCount, DefaultBounds),
              (std::array<int32_t, CategoryCount>{1, 1, 0, 0, 0, 1}));
}

}  // namespace
