/*
 * Estimates the commonest difference between consecutive LBAs by letting a few candidates gain and
 * lose weight, and counts them exactly only when no weight proves a majority. Blocks and chunks
 * must arrive in log order, because previous_ carries the last LBA across their borders. Finish
 * then needs the same records again for its exact count.
 */
#include "lba_step.h"

void TStepFinder::AddOther(int64_t difference) {
    for (int k = 0; k < Candidates; ++k)
        if (weight_[k] != 0 && value_[k] == difference) {
            ++weight_[k];
            return;
        }
    // A slot whose weight fell to 0 is taken over here, and its old value is lost.
    for (int k = 0; k < Candidates; ++k)
        if (weight_[k] == 0) {
            value_[k] = difference;
            weight_[k] = 1;
            used_[k] = true;
            return;
        }
    // No slot is free here, so every weight is at least 1 and the unsigned decrement cannot wrap.
    for (uint64_t& weight : weight_) --weight;
}

void TStepFinder::AddBlock(const TScanRecord* records, int32_t count) {
    if (count <= 0) return;
    uint64_t step, previous;
    bool same = Expects(step, previous);
    if (same) {
        same = uint64_t(records[0].Lba) - previous == step;
        for (int32_t i = 1; i < count; ++i) same &= uint64_t(records[i].Lba) - uint64_t(records[i - 1].Lba) == step;
    }
    AddChecked(records, count, same);
}

void TStepFinder::AddChecked(const TScanRecord* records, int32_t count, bool same) {
    if (count <= 0) return;
    if (same) {
        // The first record's difference is taken from previous_, so count records add count
        // differences, not count - 1.
        weight_[0] += uint64_t(count);
        seen_ += uint64_t(count);
        previous_ = records[count - 1].Lba;
        return;
    }
    for (int32_t i = 0; i < count; ++i) Add(records[i].Lba);
}

void TStepFinder::AddChunk(const TScanRecord* records, int32_t begin, int32_t end, uint64_t chunkStep, bool steady) {
    for (int32_t i = begin; i < end; ++i) {
        uint64_t step, previous;
        // The first record of the log has no difference: Add takes it.
        if (steady && i > 0 && Expects(step, previous) && step == chunkStep) {
            // Until chunkStep is in slot 0 with weight, records go in singly; from then on the
            // rest of a steady chunk is one addition.
            AddChecked(records + i, end - i, true);
            return;
        }
        Add(records[i].Lba);
    }
}

TLbaStep TStepFinder::Finish(const TScanRecord* records, int32_t count) const {
    if (seen_ < 2) return {};
    // With 5 differences a weight of 3 decides, as 6 > 5; a weight of 2 does not.
    const uint64_t differences = seen_ - 1;
    // A weight never exceeds the true count, so a weight above half is the mode.
    for (int k = 0; k < Candidates; ++k)
        if (weight_[k] * 2 > differences) return {true, value_[k]};

    uint64_t exact[Candidates] = {};
    for (int32_t i = 1; i < count; ++i) {
        const int64_t difference = int64_t(uint64_t(records[i].Lba) - uint64_t(records[i - 1].Lba));
        for (int k = 0; k < Candidates; ++k) exact[k] += used_[k] && difference == value_[k];
    }
    // The most frequent; of equally frequent ones the smallest.
    int best = -1;
    for (int k = 0; k < Candidates; ++k) {
        if (!used_[k]) continue;
        if (best < 0 || exact[k] > exact[best] || (exact[k] == exact[best] && value_[k] < value_[best])) best = k;
    }
    // best is set: the first difference added always marks a slot as used.
    return {true, value_[best]};
}

TLbaStep FindLbaStep(const TScanRecord* records, int32_t count) {
    TStepFinder finder;
    for (int32_t i = 0; i < count; ++i) finder.Add(records[i].Lba);
    return finder.Finish(records, count);
}
