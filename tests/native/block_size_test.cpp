/*
 * Checks the limits that keep a block size between 4 and 32, both for stored values and for zoom
 * steps.
 */
#include "block_size.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(BlockSize, ClampsIntoFourToThirtyTwo) {
    const struct { int32_t stored, used; } cases[] = {
        {3, 4}, {0, 4}, {-1, 4}, {INT32_MIN, 4}, {4, 4}, {10, 10}, {32, 32}, {33, 32}, {INT32_MAX, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampBlockSize(c.stored), c.used) << c.stored;
        // Valid means unchanged by clamping: 10 stays 10, but 3 becomes 4 and fails.
        EXPECT_EQ(IsValidBlockSize(c.stored), c.stored == c.used) << c.stored;
    }
    EXPECT_EQ(CellSizeFor(10), 9);
}

TEST(BlockSize, ZoomStepsStopAtTheLimits) {
    const struct { int32_t size, delta, zoomed; } cases[] = {
        {6, 1, 7}, {6, -1, 5}, {4, -1, 4}, {5, -1, 4}, {32, 1, 32}, {31, 1, 32}, {INT32_MAX, 1, 32}, {INT32_MIN, -1, 4},
    };
    // Stepping up from INT32_MAX gives 32, so the sum must not wrap.
    for (const auto& c : cases) EXPECT_EQ(ZoomedBlockSize(c.size, c.delta), c.zoomed) << c.size << c.delta;
}

}  // namespace
