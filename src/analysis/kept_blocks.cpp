#include "kept_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Past this many the longest kept goes: the blocks of the sizes in use stay.
constexpr size_t MaxKept = 128;

#if defined(__linux__)
// Blocks written all over come in one region of huge pages where the system
// has them: a fault for each 2 MiB instead of one for each 4 KiB, which among
// many threads also wait on each other.
constexpr size_t HugePage = size_t(2) << 20;

size_t RegionSize(size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }
#endif

}  // namespace

TKeptBlocks::~TKeptBlocks() {
    for (const TKept& kept : kept_)
        if (!InRegion(kept.Block)) std::free(kept.Block);
#if defined(__linux__)
    for (const TRegion& region : regions_) munmap(reinterpret_cast<void*>(region.Begin), region.End - region.Begin);
#endif
}

uint8_t* TKeptBlocks::Take(size_t bytes, bool& zeroed) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t i = kept_.size(); i-- > 0;)
            if (kept_[i].Bytes == bytes) {
                const TKept kept = kept_[i];
                kept_.erase(kept_.begin() + std::ptrdiff_t(i));
                zeroed = kept.Zeroed;
                return kept.Block;
            }
    }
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
    const size_t missing = std::min(count - std::min(count, have), MaxKept - kept_.size());
    uint8_t* const region = touchedWhole ? NewRegion(bytes * missing) : nullptr;
    for (size_t k = 0; k < missing; ++k) kept_.push_back({bytes, region ? region + k * bytes : New(bytes), true});
}

#if defined(__linux__)
// Null where a region would not save faults.
uint8_t* TKeptBlocks::NewRegion(size_t bytes) {
    if (bytes < HugePage) return nullptr;
    const size_t size = RegionSize(bytes);
    void* mapped = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // The aligned part kept, what lies before and after it given back.
    const uintptr_t start = uintptr_t(mapped), begin = (start + HugePage - 1) / HugePage * HugePage;
    if (begin > start) munmap(mapped, begin - start);
    munmap(reinterpret_cast<void*>(begin + size), start + HugePage - begin);
    madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
    regions_.push_back({begin, begin + size});
    return reinterpret_cast<uint8_t*>(begin);
}
#else
uint8_t* TKeptBlocks::NewRegion(size_t) { return nullptr; }
#endif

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

TKeptBlock TakeKeptBlock(TKeptBlocks& pool, size_t bytes, bool cleared, bool& zeroed) {
    return TKeptBlock(pool.Take(bytes, zeroed), TBlockReturn{&pool, bytes, cleared});
}

void KeepBlocks(TKeptBlocks& pool, size_t bytes, size_t count, bool touchedWhole) {
    pool.Keep(bytes, count, touchedWhole);
}
