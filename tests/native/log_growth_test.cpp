/*
 * Feeds tables of looks at a growing log (size, first bytes, time, writer gone or not) to the
 * follower and checks the step each look yields. Follow starts one TLogGrowth with the first look
 * and hands the same object to TakeLook for the rest, so a row's expected result depends on the
 * rows before it and their order matters. Times are plain numbers in milliseconds, so five idle
 * seconds can pass between two rows.
 */
#include "log_growth.h"

#include <gtest/gtest.h>

#include <vector>

#include "errors.h"

namespace {

constexpr uint32_t HeaderLength = 32;

// The first bytes of a log whose header is HeaderLength long and whose text is one letter repeated.
std::string Head(char letter, uint32_t headerLength = HeaderLength) {
    // HeaderSpan must give at least four bytes even for a length of 0 or 2, since the loop writes
    // the whole length field, lowest byte first: 32 becomes the hex bytes 20 00 00 00.
    std::string bytes(HeaderSpan(headerLength), letter);
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(uint8_t(headerLength >> (8 * i)));
    return bytes;
}

// SizeOf(2, 7) is 32 + 32 + 7 = 71 bytes: two whole records and seven bytes of a third.
uint64_t SizeOf(int64_t records, int64_t tail = 0) { return HeaderLength + 16 * records + tail; }

// The new records are the half-open range from..to, so equal ends mean nothing new; a stop or an
// error reports 0..0.
struct TExpected {
    int64_t from, to;
    bool headerChanged = false;
    bool stopped = false;
    const char* error = nullptr;
};

struct TLookCase {
    uint64_t size;
    std::string head;
    int64_t time;
    TExpected expected;
    bool writerGone = false;
};

// Starts at time 0 with the first look, then takes the others in turn.
void Follow(const char* name, const std::vector<TLookCase>& looks) {
    TLogGrowth growth;
    for (size_t i = 0; i < looks.size(); ++i) {
        const TLookCase& look = looks[i];
        const TLogLook seen{look.size, look.head, look.time, look.writerGone};
        const TGrowthStep step = i == 0 ? StartLogGrowth("disk.bin", seen, growth) : TakeLook(growth, seen);
        SCOPED_TRACE(std::string(name) + ", look " + std::to_string(i));
        EXPECT_EQ(step.FirstNewRecord, look.expected.from);
        EXPECT_EQ(step.EndOfNewRecords, look.expected.to);
        EXPECT_EQ(step.HeaderChanged, look.expected.headerChanged);
        EXPECT_EQ(step.Stopped, look.expected.stopped);
        // Compares addresses, not text, so a table must name the very constant the step returns.
        EXPECT_EQ(step.ErrorFormat, look.expected.error);
        if (step.ErrorFormat || step.Stopped) {
            EXPECT_FALSE(growth.Growing);
        }
    }
}

const std::string A = Head('a'), B = Head('b');

TEST(LogGrowth, TakesEachWholeRecordOnce) {
    Follow("whole records", {{SizeOf(3), A, 0, {0, 3}},
                             {SizeOf(3), A, 250, {3, 3}},
                             {SizeOf(10), A, 500, {3, 10}},
                             {SizeOf(11), A, 750, {10, 11}}});
    // At 250 ms the file has grown from 71 to 79 bytes, one short of a third record, so the range
    // stays empty; byte 80 releases record 2.
    Follow("a partial record, then its rest", {{SizeOf(2, 7), A, 0, {0, 2}},
                                               {SizeOf(2, 15), A, 250, {2, 2}},
                                               {SizeOf(3), A, 500, {2, 3}},
                                               {SizeOf(4, 1), A, 750, {3, 4}}});
    Follow("the header alone, then the first record", {{SizeOf(0), A, 0, {0, 0}}, {SizeOf(1), A, 250, {0, 1}}});
}

// B differs from A only past the length field, so it counts as a rewrite and not as another log.
// In the second table the rewrite at 4900 ms restarts the idle time: 9800 is 4900 ms later and
// goes on, 9900 is 5000 ms later and stops.
TEST(LogGrowth, ARewrittenHeaderIsReadAgain) {
    Follow("rewritten with the last records",
           {{SizeOf(5), A, 0, {0, 5}}, {SizeOf(8), B, 250, {5, 8, true}}, {SizeOf(8), B, 500, {8, 8}}});
    // A rewrite is a change: the idle time counts from it.
    Follow("rewritten late", {{SizeOf(5), A, 0, {0, 5}},
                              {SizeOf(5), B, 4900, {5, 5, true}},
                              {SizeOf(5), B, 9800, {5, 5}},
                              {SizeOf(5), B, 9900, {0, 0, false, true}}});
}

TEST(LogGrowth, StopsAfterFiveIdleSecondsWithTheChecksOfAnOrdinaryLog) {
    // The last change is at 1000 ms, so 5999 is one millisecond too early to stop and 6000 stops.
    Follow("whole records", {{SizeOf(4), A, 0, {0, 4}},
                             {SizeOf(6), A, 1000, {4, 6}},
                             {SizeOf(6), A, 5999, {6, 6}},
                             {SizeOf(6), A, 6000, {0, 0, false, true}},
                             {SizeOf(9), A, 6250, {0, 0}}});  // an ordinary log takes nothing more
    Follow("a partial tail",
           {{SizeOf(4, 3), A, 0, {0, 4}}, {SizeOf(4, 3), A, 5000, {0, 0, false, false, CorruptLogFormat}}});
    Follow("no record at all",
           {{SizeOf(0), A, 0, {0, 0}}, {SizeOf(0), A, 5000, {0, 0, false, false, CorruptLogFormat}}});
}

TEST(LogGrowth, AGoneWritersLogStopsAtTheFirstLookThatFindsNothingNew) {
    // New records are still taken after the writer is gone; the look at 300 ms then stops at once,
    // without the idle wait.
    Follow("the last records with the final header, then nothing", {{SizeOf(4), A, 0, {0, 4}},
                                                                    {SizeOf(6), B, 250, {4, 6, true}, true},
                                                                    {SizeOf(6), B, 300, {0, 0, false, true}, true},
                                                                    {SizeOf(9), B, 500, {0, 0}}});
    Follow("a partial tail left", {{SizeOf(4, 3), A, 0, {0, 4}},
                                   {SizeOf(4, 3), A, 250, {0, 0, false, false, CorruptLogFormat}, true}});
}

TEST(LogGrowth, AShrunkOrReplacedLogCannotBeFollowed) {
    Follow("shrunk by a record",
           {{SizeOf(4), A, 0, {0, 4}}, {SizeOf(3), A, 250, {0, 0, false, false, ReadFailedFormat}}});
    // 105 bytes become 104: still four whole records, so only a comparison of the sizes shows the
    // loss.
    Follow("shrunk within the tail",
           {{SizeOf(4, 9), A, 0, {0, 4}}, {SizeOf(4, 8), A, 250, {0, 0, false, false, ReadFailedFormat}}});
    Follow("another header length",
           {{SizeOf(4), A, 0, {0, 4}}, {SizeOf(5), Head('a', 48), 250, {0, 0, false, false, ReadFailedFormat}}});
    Follow("the header cut",
           {{SizeOf(4), A, 0, {0, 4}}, {SizeOf(4), A.substr(0, 10), 250, {0, 0, false, false, ReadFailedFormat}}});
    Follow("past what can be mapped",
           {{SizeOf(4), A, 0, {0, 4}}, {uint64_t(UINT32_MAX) + 1, A, 250, {0, 0, false, false, TooLargeFormat}}});
    Follow("after an error", {{SizeOf(4), A, 0, {0, 4}},
                              {SizeOf(3), A, 250, {0, 0, false, false, ReadFailedFormat}},
                              {SizeOf(9), A, 500, {0, 0}}});
}

TEST(LogGrowth, AStartWithoutAWholeHeaderIsACorruptLog) {
    // The explicit count 3 keeps the zero bytes in the first head, which would otherwise end at
    // the first of them.
    const struct {
        const char* name;
        uint64_t size;
        std::string head;
    } cases[] = {
        {"no length field", 3, std::string("\x20\0\0", 3)},
        {"a zero length", 40, Head('a', 0)},
        {"the header longer than the file", HeaderLength - 1, A},
        {"header bytes missing", SizeOf(2), A.substr(0, 20)},
    };
    for (const auto& c : cases) Follow(c.name, {{c.size, c.head, 0, {0, 0, false, false, CorruptLogFormat}}});
}

TEST(LogGrowth, HeadersShorterThanTheLengthFieldKeepItsFourBytes) {
    // Records that begin inside the length field: the field is all the header there is.
    const std::string head = Head('a', 2);
    ASSERT_EQ(head.size(), 4u);
    TLogGrowth growth;
    // 2 + 48 = 50 bytes make three records because they are counted from offset 2, not from the
    // end of the four header bytes.
    EXPECT_EQ(StartLogGrowth("disk.bin", {2 + 16 * 3, head, 0}, growth).EndOfNewRecords, 3);
    EXPECT_EQ(TakeLook(growth, {2 + 16 * 5, head, 250}).EndOfNewRecords, 5);
    EXPECT_TRUE(TakeLook(growth, {2 + 16 * 5, head, 5250}).Stopped);
}

}  // namespace
