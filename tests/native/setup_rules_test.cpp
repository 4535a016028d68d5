/*
 * Checks the rules for the five category bounds and the six category colours that can be edited.
 * Bounds are held in microseconds but written as whole milliseconds, so one function turns a bound
 * into text, another reads such text back, and a third judges five texts together, which must rise
 * strictly. Colours only have to differ from one another. The last two checks name a fault by its
 * zero-based index, with -1 for none.
 */
#include "setup_rules.h"

#include <gtest/gtest.h>

namespace {

// Cutting loses the part below a millisecond in both directions, and -999 gives "0" without a
// sign. A bound of 3600 is shown as "3", which reads back as 3000.
TEST(BoundEditText, TruncatesTowardZeroUnlikeTheLabels) {
    const struct {
        int64_t bound;
        const char* shown;
    } cases[] = {
        {3000, "3"},
        {3600, "3"},
        {3999, "3"},
        {999, "0"},
        {0, "0"},
        {-3600, "-3"},
        {-999, "0"},
        {INT64_MAX, "9223372036854775"},
        {INT64_MIN, "-9223372036854775"},
    };
    for (const auto& c : cases) EXPECT_EQ(BoundEditText(c.bound), c.shown) << c.bound;
    EXPECT_EQ(BoundInMilliseconds(3600), "4") << "the labels round";
}

TEST(ParseBoundMilliseconds, ReadsWholeSignedDecimalsAsMicroseconds) {
    const struct {
        const char* text;
        int64_t microseconds;
    } cases[] = {
        {"3", 3000},
        {"0", 0},
        {"007", 7000},
        {"  12", 12000},
        {"\t5", 5000},
        {"+4", 4000},
        {"-2", -2000},
        {" -0", 0},
        {"9223372036854775", 9223372036854775000},
        {"-9223372036854775", -9223372036854775000},
    };
    for (const auto& c : cases) {
        int64_t microseconds = -1;
        EXPECT_TRUE(ParseBoundMilliseconds(c.text, microseconds)) << c.text;
        EXPECT_EQ(microseconds, c.microseconds) << c.text;
    }
}

TEST(ParseBoundMilliseconds, RejectsWhatIsNotWhollyANumberOrOverflows) {
    // Blanks are skipped in front of a number but refused behind it, so "  12" is read while "3 "
    // is not.
    for (const char* text :
         {"", " ", "+", "-", "3 ", "3x", "x3", "1.5", "1,5", "--1", "+-1", "0x10", "1e3",
          "9223372036854776" /* x 1000 leaves int64 */, "-9223372036854776",
          "9223372036854775807" /* int64 itself, but not its product */, "9223372036854775808" /* beyond int64 */,
          "-9223372036854775809", "99999999999999999999999"}) {
        // The 42 shows that a refused text does not touch the output, even when the digits were
        // read and only the product overflowed.
        int64_t microseconds = 42;
        EXPECT_FALSE(ParseBoundMilliseconds(text, microseconds)) << '"' << text << '"';
        EXPECT_EQ(microseconds, 42) << text << ": left as it was";
    }
}

TEST(FirstWrongBound, FindsTheFirstTextThatIsUnreadableOrDoesNotRise) {
    const struct {
        TBoundTexts texts;
        int wrong;
    } cases[] = {
        {{"3", "10", "50", "150", "500"}, -1},
        {{"0", "1", "2", "3", "4"}, -1},
        {{"-5", "-4", "0", "1", "9223372036854775"}, -1},
        {{"3", "3", "50", "150", "500"}, 1},
        {{"10", "5", "50", "150", "500"}, 1},
        {{"3", "10", "", "150", "500"}, 2},
        {{"3", "10", "50", "150", "99999999999999999"}, 4},
        {{"", "", "", "", ""}, 0},
        {{"3", "10", "50", "40", "x"}, 3} /* the first fault wins */,
        {{"1", "5", "3", "6", "7"}, 2} /* 3 is above 1 but not above 5 */,
    };
    for (const auto& c : cases) {
        TEditableBounds bounds{};
        EXPECT_EQ(FirstWrongBound(c.texts, bounds), c.wrong) << c.texts[0] << " " << c.texts[1] << " " << c.texts[2];
    }
    // The table checks only the index; this part checks that the accepted values also arrive,
    // converted to microseconds.
    TEditableBounds bounds{};
    ASSERT_EQ(FirstWrongBound({"3", "10", "50", "150", "500"}, bounds), -1);
    EXPECT_EQ(bounds, (TEditableBounds{3000, 10000, 50000, 150000, 500000}));
}

TEST(FirstRepeatedColor, NamesTheLaterOfTheFirstEqualPair) {
    const struct {
        TCategoryColors colors;
        int repeated;
    } cases[] = {
        {DefaultColors, -1},
        {{1, 2, 3, 4, 5, 6}, -1},
        {{1, 2, 3, 1, 5, 6}, 3},
        {{1, 2, 3, 4, 5, 5}, 5},
        {{7, 7, 7, 7, 7, 7}, 1},
        {{1, 2, 2, 1, 5, 6}, 2} /* box 3 repeats box 2 before box 4 repeats box 1 */,
        {{0, 2, 3, 4, 5, 0x01000000}, -1} /* the high byte counts */,
    };
    // The result is the smallest index that repeats an earlier colour, not the partner of the
    // first box: in {1, 2, 2, 1, 5, 6} that is 2, not 3.
    for (const auto& c : cases) EXPECT_EQ(FirstRepeatedColor(c.colors), c.repeated);
}

}  // namespace
