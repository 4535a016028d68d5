#include "lba_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ParseLbaInput, DecimalWithDigitGroupsAndHexadecimal) {
    const struct { const char* text; bool ok; int64_t lba; } cases[] = {
        {"0", true, 0}, {"123456", true, 123456}, {"  63 ", true, 63},
        {"1 234 567", true, 1234567}, {"12 34", true, 1234},              // any grouping
        {"0x1F", true, 31}, {"0XfF", true, 255}, {" 0x0 ", true, 0},
        {"9223372036854775807", true, INT64_MAX}, {"0x7FFFFFFFFFFFFFFF", true, INT64_MAX},
        {"9223372036854775808", false, 0}, {"0x8000000000000000", false, 0},  // beyond int64
        {"", false, 0}, {"   ", false, 0}, {"abc", false, 0}, {"12a", false, 0},
        {"-5", false, 0}, {"+5", false, 0}, {"1.5", false, 0}, {"1,5", false, 0},
        {"1  234", false, 0}, {"0x", false, 0}, {"0x 1F", false, 0}, {"x1F", false, 0},
        {"1 0x2", false, 0}, {"0x1G", false, 0},
    };
    for (const auto& c : cases) {
        int64_t lba = -1;
        EXPECT_EQ(ParseLbaInput(c.text, lba), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(lba, c.lba) << '"' << c.text << '"';
        }
    }
}

TEST(FindBlockForLba, TheLastBlockAtOrBelowTheNumber) {
    const std::vector<TScanRecord> records = {{100, 1}, {356, 2}, {612, 3}, {868, 4}};
    const struct { int64_t lba; int32_t index; } cases[] = {
        {100, 0}, {355, 0}, {356, 1}, {611, 1}, {612, 2}, {868, 3},
        {1123, 3},                    // the last sector of the last block
        {1124, -1}, {INT64_MAX, -1},  // past the end
        {99, 0}, {0, 0}, {-5, 0},     // below the first block: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBlockForLba(records.data(), int32_t(records.size()), 256, c.lba), c.index) << c.lba;
}

TEST(FindBlockForLba, RepeatedAndFallingLbasAndASingleRecord) {
    // Two scans of one block: the later record; out of order: the largest LBA at most the number.
    const std::vector<TScanRecord> records = {{0, 1}, {256, 2}, {256, 3}, {1024, 4}, {512, 5}};
    EXPECT_EQ(FindBlockForLba(records.data(), 5, 256, 300), 2);
    EXPECT_EQ(FindBlockForLba(records.data(), 5, 256, 600), 4);
    EXPECT_EQ(FindBlockForLba(records.data(), 5, 256, 1279), 3);
    EXPECT_EQ(FindBlockForLba(records.data(), 5, 256, 1280), -1);
    const TScanRecord one = {INT64_MAX - 1, 7};  // a block of one sector, at the very top
    EXPECT_EQ(FindBlockForLba(&one, 1, 1, INT64_MAX - 1), 0);
    EXPECT_EQ(FindBlockForLba(&one, 1, 1, INT64_MAX), -1);
    EXPECT_EQ(FindBlockForLba(&one, 1, 0, INT64_MAX - 1), 0);  // no step: one sector
}

}  // namespace
