// Scratch blocks given back are taken again: zeroed when new or when their
// owner cleared them, else as they were left.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kept_blocks.h"

namespace {

bool AllZero(const uint8_t* block, size_t bytes) {
    return std::all_of(block, block + bytes, [](uint8_t byte) { return byte == 0; });
}

TEST(KeptBlocks, AGivenBackBlockIsTakenAgainAsItWasLeft) {
    TKeptBlocks pool;
    constexpr size_t Bytes = 12345;  // a size of this test's own
    bool zeroed = false;
    uint8_t* first;
    {
        TKeptBlock block = TakeKeptBlock(pool, Bytes, false, zeroed);
        ASSERT_TRUE(zeroed);
        ASSERT_TRUE(AllZero(block.get(), Bytes));
        block[7] = 42;
        first = block.get();
    }
    {
        TKeptBlock again = TakeKeptBlock(pool, Bytes, true, zeroed);
        EXPECT_EQ(again.get(), first);
        EXPECT_FALSE(zeroed);
        EXPECT_EQ(again[7], 42);
        again[7] = 0;  // cleared by its owner before it goes back
    }
    TKeptBlock cleared = TakeKeptBlock(pool, Bytes, false, zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(AllZero(cleared.get(), Bytes));
    KeepBlocks(pool, Bytes, 3);  // one in use, three more kept
    TKeptBlock a = TakeKeptBlock(pool, Bytes, false, zeroed), b = TakeKeptBlock(pool, Bytes, false, zeroed);
    EXPECT_TRUE(zeroed);
    EXPECT_NE(a.get(), b.get());
}

// Blocks written all over are made together, in one region: each still
// zeroed, apart from the others, and whole; given back past what is kept,
// a block of the region is dropped without being freed on its own.
TEST(KeptBlocks, BlocksMadeTogetherAreWholeAndApartAndOutliveTheKeptList) {
    TKeptBlocks pool;
    constexpr size_t Bytes = 700001, Count = 5;  // more than 2 MiB together
    KeepBlocks(pool, Bytes, Count, true);
    std::vector<TKeptBlock> blocks;
    bool zeroed = false;
    for (size_t k = 0; k < Count; ++k) {
        blocks.push_back(TakeKeptBlock(pool, Bytes, false, zeroed));
        EXPECT_TRUE(zeroed);
        ASSERT_TRUE(AllZero(blocks.back().get(), Bytes));
        std::fill(blocks.back().get(), blocks.back().get() + Bytes, uint8_t(k + 1));
    }
    for (size_t k = 0; k < Count; ++k) EXPECT_TRUE(std::all_of(blocks[k].get(), blocks[k].get() + Bytes, [&](uint8_t b) {
        return b == k + 1;
    })) << k;
    blocks.clear();
    // Many more blocks of another size given back push those out of the kept list.
    std::vector<TKeptBlock> others;
    for (int k = 0; k < 200; ++k) others.push_back(TakeKeptBlock(pool, 333, false, zeroed));
    others.clear();
}

}  // namespace
