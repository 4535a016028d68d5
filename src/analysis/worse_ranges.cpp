#include "worse_ranges.h"

namespace {

TWorseRange LeastOf(const TWorseRange& a, const TWorseRange& b) {
    return {std::min(a.FirstLba, b.FirstLba),     std::min(a.LastLba, b.LastLba),
            std::min(a.EndLba, b.EndLba),         std::min(a.Blocks, b.Blocks),
            std::min(a.OldMaxTime, b.OldMaxTime), std::min(a.NewMaxTime, b.NewMaxTime)};
}

TWorseRange LargestOf(const TWorseRange& a, const TWorseRange& b) {
    return {std::max(a.FirstLba, b.FirstLba),     std::max(a.LastLba, b.LastLba),
            std::max(a.EndLba, b.EndLba),         std::max(a.Blocks, b.Blocks),
            std::max(a.OldMaxTime, b.OldMaxTime), std::max(a.NewMaxTime, b.NewMaxTime)};
}

}  // namespace

void TWorseSpan::Add(const TWorseRange& range) {
    Least = LeastOf(Least, range);
    Largest = LargestOf(Largest, range);
}

void TWorseSpan::Add(const TWorseSpan& other) {
    Least = LeastOf(Least, other.Least);
    Largest = LargestOf(Largest, other.Largest);
}

TWorseSpan SpanOf(const TWorseRange* ranges, size_t count) {
    TWorseSpan span;
    for (size_t i = 0; i < count; ++i) span.Add(ranges[i]);
    return span;
}

const TWorseRange& TWorseList::operator[](size_t index) const {
    const TPart& part = parts_[PartOf(index)];
    return part.Ranges[part.From + (index - part.Start)];
}

void TWorseList::push_back(const TWorseRange& range) {
    if (parts_.empty()) parts_.push_back({TWorseRanges(), 0, 0});
    parts_.back().Ranges.push_back(range);
    ++size_;
    span_.Add(range);
}

void TWorseList::AppendPart(TWorseRanges&& part, size_t from, const TWorseSpan& span) {
    if (from >= part.size()) return;
    const size_t count = part.size() - from;
    parts_.push_back({std::move(part), from, size_});
    size_ += count;
    span_.Add(span);
}

// The last part that starts at or before index; parts are never empty.
size_t TWorseList::PartOf(size_t index) const {
    const auto after = std::upper_bound(parts_.begin(), parts_.end(), index,
                                        [](size_t i, const TPart& part) { return i < part.Start; });
    return size_t(after - parts_.begin()) - 1;
}
