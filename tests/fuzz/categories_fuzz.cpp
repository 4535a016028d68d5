// Classification and counting over any bounds and any records. The stored
// bounds are taken as the configuration store gives them: in any order.
//
// Input: the five stored bounds (5 x 8 bytes, little-endian), one byte whose
// low four bits shift the records off any alignment, then the records; a
// partial record at the end is dropped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "categories.h"
#include "time_tally.h"

namespace {

constexpr size_t StoredBounds = CategoryCount - 1;
constexpr size_t BoundsBytes = StoredBounds * 8;
constexpr size_t RecordSize = sizeof(TScanRecord);

void Check(bool holds) {
    if (!holds) std::abort();
}

int64_t ReadInt64LE(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
    return int64_t(value);
}

// The first category whose bound is not below time, by the definition.
int ExpectedCategory(int64_t time, const TCategoryBounds& bounds) {
    for (int i = 0; i < CategoryCount; ++i)
        if (time <= bounds[i]) return i;
    return -1;  // only with a last bound below INT64_MAX, which never happens
}

// Halves away from zero, in a width where nothing can overflow.
int64_t ExpectedMilliseconds(int64_t micro) {
    const __int128 m = micro;
    return int64_t(m >= 0 ? (m + 500) / 1000 : -((-m + 500) / 1000));
}

void CheckClassification(int64_t time, const TCategoryBounds& bounds) {
    const int category = ClassifyTime(time, bounds);
    Check(category >= 0 && category < CategoryCount);
    Check(category == ExpectedCategory(time, bounds));
}

void CheckTallies(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds) {
    int64_t keys[TallyKeys];
    for (int k = 0; k < TallyKeys; ++k) keys[k] = bounds[k];
    uint64_t expected[TallyKeys] = {};
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < TallyKeys; ++k) expected[k] += records[i].Time > keys[k];

    uint64_t plain[TallyKeys] = {};
    TallyTimesAbovePlain(records, count, keys, plain);
    Check(std::memcmp(plain, expected, sizeof expected) == 0);
    if (!WideTallyAvailable()) return;
    uint64_t wide[TallyKeys] = {};
    TallyTimesAboveWide(records, count, keys, wide);
    Check(std::memcmp(wide, expected, sizeof expected) == 0);
}

void CheckCounts(const TScanRecord* records, int32_t count, const TCategoryBounds& bounds) {
    int32_t expected[CategoryCount] = {};
    for (int32_t i = 0; i < count; ++i) {
        CheckClassification(records[i].Time, bounds);
        ++expected[ExpectedCategory(records[i].Time, bounds)];
    }
    const TCategoryCounts counts = CountCategories(records, count, bounds);
    for (int c = 0; c < CategoryCount; ++c) Check(counts[c] == expected[c]);
}

void CheckBoundText(int64_t bound) {
    const std::string text = BoundInMilliseconds(bound);
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    Check(!text.empty() && *end == '\0' && parsed == ExpectedMilliseconds(bound));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < BoundsBytes + 1) return 0;
    TCategoryBounds bounds;
    for (size_t i = 0; i < StoredBounds; ++i) bounds[i] = ReadInt64LE(data + 8 * i);
    bounds[CategoryCount - 1] = INT64_MAX;

    // The records in a buffer of exactly their size behind the shift, so a
    // read past the last one is reported.
    const size_t shift = data[BoundsBytes] & 15;
    const uint8_t* recordBytes = data + BoundsBytes + 1;
    const size_t count = (size - BoundsBytes - 1) / RecordSize;
    std::vector<uint8_t> buffer(shift + count * RecordSize);
    if (count) std::memcpy(buffer.data() + shift, recordBytes, count * RecordSize);
    const auto* records = count ? reinterpret_cast<const TScanRecord*>(buffer.data() + shift) : nullptr;

    CheckCounts(records, int32_t(count), bounds);
    CheckTallies(records, int32_t(count), bounds);
    for (int64_t bound : bounds) {
        CheckBoundText(bound);
        for (int64_t near : {bound - (bound > INT64_MIN), bound, bound + (bound < INT64_MAX)})
            CheckClassification(near, bounds);
    }
    CheckClassification(INT64_MIN, bounds);
    CheckClassification(INT64_MAX, bounds);
    return 0;
}
