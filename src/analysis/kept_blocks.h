#pragma once
// Blocks of memory kept when given back, for the next taker of their size:
// the scratch tables of a pass. A fresh block costs a page fault for each
// of its pages and, among many threads, changes to the address space that
// hold up the others' faults.
#include <cstddef>
#include <cstdint>
#include <memory>

struct TBlockReturn {
    size_t Bytes;
    bool Cleared;  // the owner zeroes the block before giving it back
    void operator()(uint8_t* block) const;
};
using TKeptBlock = std::unique_ptr<uint8_t[], TBlockReturn>;

// A block of bytes (the same few sizes throughout a process), zeroed
// unless zeroed comes back false; a new one's pages are not touched yet.
TKeptBlock TakeKeptBlock(size_t bytes, bool cleared, bool& zeroed);
// Makes sure count blocks of bytes are kept, new ones made now: a mapping
// made while other threads fault in the records waits for their faults.
// touchedWhole: their takers write all over them (counters), so that they
// may come in huge pages.
void KeepBlocks(size_t bytes, size_t count, bool touchedWhole = false);
