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

// The blocks given back, by size: a pass of many logs on many threads
// takes a few dozen.
class TKeptBlocks {
public:
    // Never destroyed: the blocks go with the process, without a call each.
    static TKeptBlocks& Of() {
        static TKeptBlocks& kept = *new TKeptBlocks;
        return kept;
    }
    uint8_t* Take(size_t bytes, bool& zeroed) {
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
    // Past MaxKept the longest kept goes: the blocks of the sizes in use stay.
    void Give(uint8_t* block, size_t bytes, bool zeroed) {
        std::lock_guard<std::mutex> guard(lock_);
        if (kept_.size() == MaxKept) {
            // A block of a region stays with the process, as its region does.
            if (!InRegion(kept_.front().Block)) std::free(kept_.front().Block);
            kept_.erase(kept_.begin());
        }
        kept_.push_back({bytes, block, zeroed});
    }
    void Keep(size_t bytes, size_t count, bool touchedWhole) {
        std::lock_guard<std::mutex> guard(lock_);
        const size_t have =
            size_t(std::count_if(kept_.begin(), kept_.end(), [&](const TKept& k) { return k.Bytes == bytes; }));
        const size_t missing = std::min(count - std::min(count, have), MaxKept - kept_.size());
        uint8_t* const region = touchedWhole ? NewRegion(bytes * missing) : nullptr;
        for (size_t k = 0; k < missing; ++k) kept_.push_back({bytes, region ? region + k * bytes : New(bytes), true});
    }
private:
    struct TKept {
        size_t Bytes;
        uint8_t* Block;
        bool Zeroed;
    };
    struct TRegion {
        uintptr_t Begin, End;
    };
#if defined(__linux__)
    // Blocks written all over come in one region of huge pages where the
    // system has them: a fault for each 2 MiB instead of one for each 4 KiB,
    // which among many threads also wait on each other. Null where that
    // would not save faults.
    static constexpr size_t HugePage = size_t(2) << 20;
    uint8_t* NewRegion(size_t bytes) {
        if (bytes < HugePage) return nullptr;
        const size_t size = (bytes + HugePage - 1) / HugePage * HugePage;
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
    uint8_t* NewRegion(size_t) { return nullptr; }
#endif
    bool InRegion(const uint8_t* block) const {
        return std::any_of(regions_.begin(), regions_.end(),
                           [&](const TRegion& r) { return uintptr_t(block) >= r.Begin && uintptr_t(block) < r.End; });
    }
    static uint8_t* New(size_t bytes) {
        void* block = std::calloc(bytes, 1);
        if (!block) throw std::bad_alloc();
        return static_cast<uint8_t*>(block);
    }
    static constexpr size_t MaxKept = 128;
    std::mutex lock_;
    std::vector<TKept> kept_;
    std::vector<TRegion> regions_;
};

}  // namespace

void TBlockReturn::operator()(uint8_t* block) const { TKeptBlocks::Of().Give(block, Bytes, Cleared); }

TKeptBlock TakeKeptBlock(size_t bytes, bool cleared, bool& zeroed) {
    return TKeptBlock(TKeptBlocks::Of().Take(bytes, zeroed), TBlockReturn{bytes, cleared});
}

void KeepBlocks(size_t bytes, size_t count, bool touchedWhole) { TKeptBlocks::Of().Keep(bytes, count, touchedWhole); }
