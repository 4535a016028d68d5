#pragma once
// Blocks of memory kept when given back, for the next taker of their size:
// the scratch tables of a pass. A fresh block costs a page fault for each
// of its pages and, among many threads, changes to the address space that
// hold up the others' faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The blocks given back, by size: a pass of many logs on many threads takes
// a few dozen. Its owner (a pass, or whoever runs many) keeps it longer than
// every block taken from it; it frees them all when it goes.
class TKeptBlocks {
public:
    TKeptBlocks() = default;
    ~TKeptBlocks();
    TKeptBlocks(const TKeptBlocks&) = delete;
    TKeptBlocks& operator=(const TKeptBlocks&) = delete;

    uint8_t* Take(size_t bytes, bool& zeroed);
    void Give(uint8_t* block, size_t bytes, bool zeroed);
    void Keep(size_t bytes, size_t count, bool touchedWhole);

private:
    struct TKept {
        size_t Bytes;
        uint8_t* Block;
        bool Zeroed;
    };
    struct TRegion {
        uintptr_t Begin, End;
    };
    uint8_t* NewRegion(size_t bytes);
    bool InRegion(const uint8_t* block) const;
    static uint8_t* New(size_t bytes);

    std::mutex lock_;
    std::vector<TKept> kept_;
    std::vector<TRegion> regions_;
};

struct TBlockReturn {
    TKeptBlocks* Pool;
    size_t Bytes;
    bool Cleared;  // the owner zeroes the block before giving it back
    void operator()(uint8_t* block) const;
};
using TKeptBlock = std::unique_ptr<uint8_t[], TBlockReturn>;

// A block of bytes of pool (the same few sizes throughout), zeroed unless
// zeroed comes back false; a new one's pages are not touched yet.
TKeptBlock TakeKeptBlock(TKeptBlocks& pool, size_t bytes, bool cleared, bool& zeroed);
// Makes sure count blocks of bytes are kept in pool, new ones made now: a
// mapping made while other threads fault in the records waits for their
// faults. touchedWhole: their takers write all over them (counters), so that
// they may come in huge pages.
void KeepBlocks(TKeptBlocks& pool, size_t bytes, size_t count, bool touchedWhole = false);
