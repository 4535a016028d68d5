#include "kept_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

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
            std::free(kept_.front().Block);
            kept_.erase(kept_.begin());
        }
        kept_.push_back({bytes, block, zeroed});
    }
    void Keep(size_t bytes, size_t count) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t have = size_t(std::count_if(kept_.begin(), kept_.end(), [&](const TKept& k) { return k.Bytes == bytes; }));
        for (; have < count && kept_.size() < MaxKept; ++have) kept_.push_back({bytes, New(bytes), true});
    }
private:
    struct TKept {
        size_t Bytes;
        uint8_t* Block;
        bool Zeroed;
    };
    static uint8_t* New(size_t bytes) {
        void* block = std::calloc(bytes, 1);
        if (!block) throw std::bad_alloc();
        return static_cast<uint8_t*>(block);
    }
    static constexpr size_t MaxKept = 128;
    std::mutex lock_;
    std::vector<TKept> kept_;
};

}  // namespace

void TBlockReturn::operator()(uint8_t* block) const { TKeptBlocks::Of().Give(block, Bytes, Cleared); }

TKeptBlock TakeKeptBlock(size_t bytes, bool cleared, bool& zeroed) {
    return TKeptBlock(TKeptBlocks::Of().Take(bytes, zeroed), TBlockReturn{bytes, cleared});
}

void KeepBlocks(size_t bytes, size_t count) { TKeptBlocks::Of().Keep(bytes, count); }
