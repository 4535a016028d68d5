/*
 * Hands out blocks by exact size from a locked list and allocates when none fits. A caller holds
 * its block as a TKeptBlock, whose deleter puts it back on the list. Blocks come from calloc or
 * are cut from a mapped region, and InRegion tells them apart, as free may be given just the
 * former.
 */
#include "kept_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "huge_pages.h"

namespace {

// Past this many the longest kept goes: the blocks of the sizes in use stay.
constexpr size_t MaxKept = 128;

}  // namespace

TKeptBlocks::~TKeptBlocks() {
    for (const TKept& kept : kept_)
        if (!InRegion(kept.Block)) std::free(kept.Block);
    for (const TRegion& region : regions_) UnmapHugePages(reinterpret_cast<uint8_t*>(region.Begin), region.End - region.Begin);
}

uint8_t* TKeptBlocks::Take(size_t bytes, bool& zeroed) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Searched from the end, so that the block given back last is reused first.
        for (size_t i = kept_.size(); i-- > 0;)
            if (kept_[i].Bytes == bytes) {
                const TKept kept = kept_[i];
                kept_.erase(kept_.begin() + std::ptrdiff_t(i));
                zeroed = kept.Zeroed;
                return kept.Block;
            }
    }
    // Allocated after the lock is released, so that a slow allocation holds up no other thread.
    zeroed = true;
    return New(bytes);
}

void TKeptBlocks::Give(uint8_t* block, size_t bytes, bool zeroed) {
    std::lock_guard<std::mutex> guard(lock_);
    if (kept_.size() == MaxKept) {
        // A block of a region stays with the pool, as its region does.
        if (!InRegion(kept_.front().Block)) std::free(kept_.front().Block);
        kept_.erase(kept_.begin());
    }
    kept_.push_back({bytes, block, zeroed});
}

void TKeptBlocks::Keep(size_t bytes, size_t count, bool touchedWhole) {
    std::lock_guard<std::mutex> guard(lock_);
    const size_t have =
        size_t(std::count_if(kept_.begin(), kept_.end(), [&](const TKept& k) { return k.Bytes == bytes; }));
    // The inner min keeps the unsigned difference from wrapping when more are kept than asked for.
    // With count 10, 4 kept of this size and 125 in all, this is min(6, 3) = 3: the list is filled
    // up to its limit and nothing is evicted.
    const size_t missing = std::min(count - std::min(count, have), MaxKept - kept_.size());
    uint8_t* const region = touchedWhole ? NewRegion(bytes * missing) : nullptr;
    // Fresh region pages are as zeroed as calloc's, so both kinds go in marked so.
    for (size_t k = 0; k < missing; ++k) kept_.push_back({bytes, region ? region + k * bytes : New(bytes), true});
}

// Blocks written all over come in one region of huge pages where the system
// has them; null where a region would not save faults.
uint8_t* TKeptBlocks::NewRegion(size_t bytes) {
    size_t mapped = 0;
    uint8_t* const region = MapHugePages(bytes, mapped);
    if (region) regions_.push_back({uintptr_t(region), uintptr_t(region) + mapped});
    return region;
}

bool TKeptBlocks::InRegion(const uint8_t* block) const {
    return std::any_of(regions_.begin(), regions_.end(),
                       [&](const TRegion& r) { return uintptr_t(block) >= r.Begin && uintptr_t(block) < r.End; });
}

uint8_t* TKeptBlocks::New(size_t bytes) {
    void* block = std::calloc(bytes, 1);
    if (!block) throw std::bad_alloc();
    return static_cast<uint8_t*>(block);
}

void TBlockReturn::operator()(uint8_t* block) const { Pool->Give(block, Bytes, Cleared); }

// zeroed tells the state of the block now, cleared the state in which it will come back.
TKeptBlock TakeKeptBlock(TKeptBlocks& pool, size_t bytes, bool cleared, bool& zeroed) {
    return TKeptBlock(pool.Take(bytes, zeroed), TBlockReturn{&pool, bytes, cleared});
}

void KeepBlocks(TKeptBlocks& pool, size_t bytes, size_t count, bool touchedWhole) {
    pool.Keep(bytes, count, touchedWhole);
}
