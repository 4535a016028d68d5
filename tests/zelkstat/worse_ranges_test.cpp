// The packed list of worse ranges gives back what was put in, from any
// place, for fields of any size, and its span is that of its ranges.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>

#include "worse_ranges.h"

namespace {

auto Fields(const TWorseRange& r) {
    return std::make_tuple(r.FirstLba, r.LastLba, r.EndLba, r.Blocks, r.OldMaxTime, r.NewMaxTime);
}

// Rising ranges with fields of every size: gaps of one byte to seven, a
// jump to the largest LBA at the end (its end wraps), extreme times.
std::vector<TWorseRange> Ranges(size_t count, uint64_t step) {
    std::mt19937_64 random(count);
    const int64_t times[] = {0, 1234, -77, INT64_MIN, INT64_MAX, 999999999};
    std::vector<TWorseRange> ranges;
    int64_t lba = INT64_MIN;
    for (size_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count && count > 1;
        const int64_t first = last ? INT64_MAX - 5 : lba + int64_t(random() >> (14 + random() % 50)) + 1;
        lba = last ? INT64_MAX : first + int64_t(random() % 4 == 0 ? random() >> 40 : 0);
        const int32_t blocks = random() % 4 == 0 ? int32_t(random() % INT32_MAX) + 1 : 1;
        ranges.push_back({first, lba, int64_t(uint64_t(lba) + step), blocks, times[random() % 6], times[random() % 6]});
    }
    return ranges;
}

TEST(WorseList, GivesBackEveryRangeFromAnyPlaceAndItsSpan) {
    for (const size_t count : {size_t(1), size_t(31), size_t(32), size_t(33), size_t(1000)}) {
        const uint64_t step = 256;
        std::vector<TWorseRange> ranges = Ranges(count, step);

        // Two parts, the second without its first range, as a comparison's chunks hand them over.
        TPackedRanges first, second;
        TWorseSpan span, expectedSpan;
        const size_t half = ranges.size() / 2;
        for (size_t i = 0; i < ranges.size(); ++i) {
            (i < half ? first : second).push_back(ranges[i]);
            if (i != half) {
                span.Add(ranges[i]);
                expectedSpan.Add(ranges[i]);
            }
        }
        first.ShrinkToFit();
        TWorseList list;
        list.AppendPart(std::move(first), 0, span);
        list.AppendPart(std::move(second), 1, TWorseSpan());
        list.SetEndStep(step);
        ranges.erase(ranges.begin() + std::ptrdiff_t(half));

        ASSERT_EQ(list.size(), ranges.size()) << count;
        for (size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(Fields(list[i]), Fields(ranges[i])) << count << ", " << i;
        for (const size_t from : {size_t(0), size_t(1), size_t(31), size_t(33), ranges.size() - 1}) {
            size_t i = std::min(from, ranges.size());
            list.Visit(i, ranges.size(), [&](const TWorseRange& r) { EXPECT_EQ(Fields(r), Fields(ranges[i++])); });
            EXPECT_EQ(i, ranges.size());
        }
        EXPECT_EQ(Fields(list.Span().Least), Fields(expectedSpan.Least)) << count;
        EXPECT_EQ(Fields(list.Span().Largest), Fields(expectedSpan.Largest)) << count;
    }
}

TEST(WorseList, EndsThatWrapPastTheLargestLbaKeepTheirSpan) {
    // The last LBA plus the step wraps to the least: the ends' span comes from the ranges themselves.
    const std::vector<TWorseRange> ranges = {{100, 100, 0, 1, 5, 9}, {INT64_MAX - 3, INT64_MAX, 0, 4, 1, 2}};
    TPackedRanges part;
    TWorseSpan span;
    for (const TWorseRange& r : ranges) {
        part.push_back(r);
        span.Add(r);
    }
    TWorseList list;
    list.AppendPart(std::move(part), 0, span);
    list.SetEndStep(8);
    EXPECT_EQ(list[1].EndLba, INT64_MIN + 7);
    EXPECT_EQ(list.Span().Least.EndLba, INT64_MIN + 7);
    EXPECT_EQ(list.Span().Largest.EndLba, 108);
}

TEST(WorseList, ListsBuiltOneAfterAnotherInOneRoomKeepTheirRanges) {
    // A room of small blocks: the lists outgrow them, move along, and each is
    // added to after it is kept (once within what it kept, then beyond it).
    const uint64_t step = 8;
    const auto room = std::make_shared<TRangeRoom>(256, 256);
    std::vector<std::vector<TWorseRange>> expected;
    std::vector<TPackedRanges> lists;
    for (const size_t count : {size_t(0), size_t(1), size_t(40), size_t(3), size_t(500), size_t(33)}) {
        std::vector<TWorseRange> ranges = Ranges(count + 2, step);
        lists.emplace_back(room);
        for (size_t i = 0; i < count; ++i) lists.back().push_back(ranges[i]);
        lists.back().ShrinkToFit();
        ranges.resize(count);
        expected.push_back(ranges);
    }
    for (size_t l = 0; l < lists.size(); ++l) {
        const std::vector<TWorseRange> more = Ranges(expected[l].size() + 2, step);
        for (size_t i = expected[l].size(); i < more.size(); ++i) {
            lists[l].push_back(more[i]);
            expected[l].push_back(more[i]);
        }
    }
    for (size_t l = 0; l < lists.size(); ++l) {
        // Each list's LBAs start again from the least: one list per part.
        TWorseList part;
        part.AppendPart(std::move(lists[l]), 0, TWorseSpan());
        part.SetEndStep(step);
        ASSERT_EQ(part.size(), expected[l].size()) << l;
        for (size_t i = 0; i < expected[l].size(); ++i) EXPECT_EQ(Fields(part[i]), Fields(expected[l][i])) << l << ", " << i;
    }
}

}  // namespace
