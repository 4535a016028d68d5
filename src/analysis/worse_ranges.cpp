#include "worse_ranges.h"

#include <cstring>

namespace {

uint64_t Zigzag(int64_t value) { return uint64_t(value) << 1 ^ uint64_t(value >> 63); }

// The head's code of the bytes a field needs: none for a zero, the bytes up to six, 7 for more.
unsigned LengthCodeOf(uint64_t value) {
    const unsigned bytes = (64 - unsigned(__builtin_clzll(value | 1)) + 7) / 8;
    return value == 0 ? 0 : std::min(bytes, 7u);
}

}  // namespace

TRangeRoom::TRangeRoom(size_t firstBytes, size_t blockBytes) : blockBytes_(blockBytes) { NewBlock(firstBytes); }

TRangeRoom::~TRangeRoom() = default;

uint8_t* TRangeRoom::Grow(uint8_t* start, size_t used, size_t bytes) {
    if (bytes <= left_) return free_;
    // The rest of this block stays unused: the list must lie in one piece.
    NewBlock(std::max(blockBytes_, 2 * bytes));
    if (used > 0) std::memcpy(free_, start, used);
    return free_;
}

void TRangeRoom::Keep(size_t bytes) {
    free_ += bytes;
    left_ -= bytes;
}

void TRangeRoom::NewBlock(size_t bytes) {
    blocks_.emplace_back(new uint8_t[bytes]);
    free_ = blocks_.back().get();
    left_ = bytes;
}

TPackedRanges::TPackedRanges(std::shared_ptr<TRangeRoom> room) : room_(std::move(room)), atFreeEnd_(true) {}

// A moved list is left empty.
TPackedRanges& TPackedRanges::operator=(TPackedRanges&& other) noexcept {
    room_ = std::move(other.room_);
    atFreeEnd_ = std::exchange(other.atFreeEnd_, false);
    bytes_ = std::exchange(other.bytes_, nullptr);
    marks_ = std::exchange(other.marks_, nullptr);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    markCapacity_ = std::exchange(other.markCapacity_, 0);
    count_ = std::exchange(other.count_, 0);
    lastLba_ = std::exchange(other.lastLba_, 0);
    ownBytes_ = std::move(other.ownBytes_);
    ownMarks_ = std::move(other.ownMarks_);
    other.ownBytes_.clear();
    other.ownMarks_.clear();
    return *this;
}

void TPackedRanges::GrowBytes() {
    const size_t room = std::max(2 * capacity_, used_ + 4096);
    if (atFreeEnd_) {
        bytes_ = room_->Grow(bytes_, used_, room);
    } else if (bytes_ == ownBytes_.data()) {
        // Only the bytes written go to the new room: a vector copies all it holds.
        ownBytes_.resize(used_);
        ownBytes_.resize(room);
    } else {
        // A kept list that grows past what its room kept for it goes on in bytes of its own.
        ownBytes_.resize(room);
        std::memcpy(ownBytes_.data(), bytes_, used_);
    }
    if (!atFreeEnd_) bytes_ = ownBytes_.data();
    capacity_ = room;
}

void TPackedRanges::GrowMarks() {
    const size_t room = std::max<size_t>(2 * markCapacity_, 16);
    std::vector<TMark>& marks = atFreeEnd_ ? room_->Marks() : ownMarks_;
    if (!atFreeEnd_ && marks_ != ownMarks_.data()) ownMarks_.assign(marks_, marks_ + MarkCount());
    marks.resize(room);
    marks_ = marks.data();
    markCapacity_ = room;
}

void TPackedRanges::push_back(const TWorseRange& range) {
    if (used_ + MostBytes > capacity_) GrowBytes();
    if (count_ % MarkEvery == 0) {
        if (MarkCount() == markCapacity_) GrowMarks();
        marks_[MarkCount()] = {used_, lastLba_};
    }
    const uint64_t fields[Fields] = {uint64_t(range.FirstLba) - uint64_t(lastLba_),
                                     uint64_t(range.LastLba) - uint64_t(range.FirstLba), uint64_t(uint32_t(range.Blocks) - 1),
                                     Zigzag(range.OldMaxTime), Zigzag(range.NewMaxTime)};
    // Locals only: the byte stores could alias any member, which would then be read again after each.
    uint8_t* const start = bytes_ + used_;
    size_t place = HeadBytes;
    unsigned head = 0;
    for (int f = 0; f < Fields; ++f) {
        const unsigned code = LengthCodeOf(fields[f]);
        std::memcpy(start + place, &fields[f], sizeof fields[f]);  // the bytes past length are zeros
        place += CodeLengths[code];
        head |= code << (3 * f);
    }
    const uint16_t head16 = uint16_t(head);
    std::memcpy(start, &head16, sizeof head16);
    used_ += place;
    lastLba_ = range.LastLba;
    ++count_;
}

void TPackedRanges::ShrinkToFit() {
    if (atFreeEnd_) {
        // Its bytes with room for one more range, then its marks with room for one more, kept in the room.
        const size_t bytes = (used_ + MostBytes + alignof(TMark) - 1) / alignof(TMark) * alignof(TMark);
        const size_t marks = MarkCount() + 1, kept = bytes + marks * sizeof(TMark);
        bytes_ = room_->Grow(bytes_, used_, kept);
        auto* const keptMarks = reinterpret_cast<TMark*>(bytes_ + bytes);
        if (MarkCount() > 0) std::memcpy(static_cast<void*>(keptMarks), marks_, MarkCount() * sizeof(TMark));
        room_->Keep(kept);
        marks_ = keptMarks;
        markCapacity_ = marks;
        capacity_ = used_ + MostBytes;
        atFreeEnd_ = false;
        return;
    }
    if (bytes_ == ownBytes_.data()) {
        ownBytes_.resize(used_ + sizeof(uint64_t));  // the zeros after the last field, which a visit reads
        ownBytes_.shrink_to_fit();
        bytes_ = ownBytes_.data();
        capacity_ = ownBytes_.size();
    }
    if (marks_ == ownMarks_.data()) {
        ownMarks_.resize(MarkCount());
        ownMarks_.shrink_to_fit();
        marks_ = ownMarks_.data();
        markCapacity_ = ownMarks_.size();
    }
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
