// Scratch blocks given back are taken again: zeroed when new or when their
// owner cleared them, else as they were left.
#include <gtest/gtest.h>

#include <algorithm>

#include "kept_blocks.h"

namespace {

bool AllZero(const uint8_t* block, size_t bytes) {
    return std::all_of(block, block + bytes, [](uint8_t byte) { return byte == 0; });
}

TEST(KeptBlocks, AGivenBackBlockIsTakenAgainAsItWasLeft) {
    constexpr size_t Bytes = 12345;  // a size of this test's own
    bool zeroed = false;
    uint8_t* first;
    {
        TKeptBlock block = TakeKeptBlock(Bytes, false, zeroed);
        ASSERT_TRUE(zeroed);
        ASSERT_TRUE(AllZero(block.get(), Bytes));
        block[7] = 42;
        first = block.get();
    }
    {
        TKeptBlock again = TakeKeptBlock(Bytes, true, zeroed);
        EXPECT_EQ(again.get(), first);
        EXPECT_FALSE(zeroed);
        EXPECT_EQ(again[7], 42);
        again[7] = 0;  // cleared by its owner before it goes back
    }
    TKeptBlock cleared = TakeKeptBlock(Bytes, false, zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(AllZero(cleared.get(), Bytes));
    KeepBlocks(Bytes, 3);  // one in use, three more kept
    TKeptBlock a = TakeKeptBlock(Bytes, false, zeroed), b = TakeKeptBlock(Bytes, false, zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_NE(a.get(), b.get());
}

}  // namespace
