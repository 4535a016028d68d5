#include "worse_ranges.h"

namespace {

uint64_t Zigzag(int64_t value) { return uint64_t(value) << 1 ^ uint64_t(value >> 63); }

// The bytes a field needs, at least one.
unsigned LengthOf(uint64_t value) { return (64 - unsigned(__builtin_clzll(value | 1)) + 7) / 8; }

}  // namespace

TPackedRanges::TPackedRanges(size_t expected) {
    if (expected == 0) return;
    bytes_.resize(expected * (HeadBytes + 10) + MostBytes);
    marks_.reserve(expected / MarkEvery + 1);
}

// A moved list is left empty.
TPackedRanges& TPackedRanges::operator=(TPackedRanges&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    marks_ = std::move(other.marks_);
    used_ = std::exchange(other.used_, 0);
    count_ = std::exchange(other.count_, 0);
    lastLba_ = std::exchange(other.lastLba_, 0);
    other.bytes_.clear();
    other.marks_.clear();
    return *this;
}

void TPackedRanges::push_back(const TWorseRange& range) {
    if (used_ + MostBytes > bytes_.size()) {
        // Only the bytes written go to the new room: a vector copies all it holds.
        const size_t room = std::max(2 * bytes_.size(), used_ + 4096);
        bytes_.resize(used_);
        bytes_.resize(room);
    }
    if (count_ % MarkEvery == 0) marks_.push_back({used_, lastLba_});
    const uint64_t fields[Fields] = {uint64_t(range.FirstLba) - uint64_t(lastLba_),
                                     uint64_t(range.LastLba) - uint64_t(range.FirstLba), uint64_t(uint32_t(range.Blocks)),
                                     Zigzag(range.OldMaxTime), Zigzag(range.NewMaxTime)};
    // Locals only: the byte stores could alias any member, which would then be read again after each.
    uint8_t* const start = bytes_.data() + used_;
    size_t place = HeadBytes;
    unsigned head = 0;
    for (int f = 0; f < Fields; ++f) {
        const unsigned length = LengthOf(fields[f]);
        std::memcpy(start + place, &fields[f], sizeof fields[f]);  // the bytes past length are zeros
        place += length;
        head |= (length - 1) << (3 * f);
    }
    const uint16_t head16 = uint16_t(head);
    std::memcpy(start, &head16, sizeof head16);
    used_ += place;
    lastLba_ = range.LastLba;
    ++count_;
}

void TPackedRanges::ShrinkToFit() {
    bytes_.resize(used_ + sizeof(uint64_t));  // the zeros after the last field, which a visit reads
    bytes_.shrink_to_fit();
    marks_.shrink_to_fit();
}

TWorseRange TWorseList::operator[](size_t index) const {
    TWorseRange found{};
    Visit(index, index + 1, [&found](const TWorseRange& range) { found = range; });
    return found;
}

void TWorseList::push_back(const TWorseRange& range) {
    if (parts_.empty()) {
        parts_.push_back({TPackedRanges(), 0, 0});
        endStep_ = uint64_t(range.EndLba) - uint64_t(range.LastLba);
    }
    parts_.back().Ranges.push_back(range);
    ++size_;
    span_.Add(range);
}

void TWorseList::AppendPart(TPackedRanges&& part, size_t from, const TWorseSpan& span) {
    if (from >= part.size()) return;
    const size_t count = part.size() - from;
    parts_.push_back({std::move(part), from, size_});
    size_ += count;
    span_.Add(span);
}

void TWorseList::SetEndStep(uint64_t step) {
    endStep_ = step;
    if (empty()) return;
    // Without a wrap past the largest LBA the ends keep the order of the last LBAs.
    int64_t least, largest;
    if (!__builtin_add_overflow(span_.Least.LastLba, int64_t(step), &least) &&
        !__builtin_add_overflow(span_.Largest.LastLba, int64_t(step), &largest) && int64_t(step) >= 0) {
        span_.Least.EndLba = least;
        span_.Largest.EndLba = largest;
        return;
    }
    span_.Least.EndLba = INT64_MAX;
    span_.Largest.EndLba = INT64_MIN;
    Visit(0, size_, [this](const TWorseRange& range) {
        span_.Least.EndLba = std::min(span_.Least.EndLba, range.EndLba);
        span_.Largest.EndLba = std::max(span_.Largest.EndLba, range.EndLba);
    });
}

// The last part that starts at or before index; parts are never empty.
size_t TWorseList::PartOf(size_t index) const {
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), index,
                                        [](size_t i, const TPart& part) { return i < part.Start; });
    return size_t(after - parts_.begin()) - 1;
}
