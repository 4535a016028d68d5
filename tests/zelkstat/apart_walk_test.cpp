// The walk of two logs apart: both forms stop at the same quads, each of
// them sharing an LBA, and pass over no block of both logs.
#include "apart_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "time_tally.h"

namespace {

using TLbas = std::vector<int64_t>;

std::vector<TScanRecord> RecordsOf(const TLbas& lbas) {
    std::vector<TScanRecord> records;
    for (int64_t lba : lbas) records.push_back({lba, 1000});
    return records;
}

// LBAs first, first + step, ... count of them.
TLbas Steps(int64_t first, int64_t step, int count) {
    TLbas lbas;
    for (int k = 0; k < count; ++k) lbas.push_back(first + k * step);
    return lbas;
}

TLbas Joined(TLbas a, const TLbas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int64_t CommonLbas(const TLbas& a, size_t aBegin, size_t aEnd, const TLbas& b, size_t bBegin, size_t bEnd) {
    TLbas common;
    std::set_intersection(a.begin() + long(aBegin), a.begin() + long(aEnd), b.begin() + long(bBegin),
                          b.begin() + long(bEnd), std::back_inserter(common));
    return int64_t(common.size());
}

using TSkip = bool (*)(const TScanRecord*, int32_t&, int32_t, const TScanRecord*, int32_t&, int32_t);

// The places the walk stopped at, the last one where it ran out of quads;
// the common LBAs of the quads it stopped at and of what it left.
struct TWalk {
    std::vector<std::pair<int32_t, int32_t>> Stops;
    int64_t Found = 0;
};
TWalk Walk(TSkip skip, const TLbas& old, const TLbas& now) {
    const std::vector<TScanRecord> a = RecordsOf(old), b = RecordsOf(now);
    const int32_t oldEnd = int32_t(a.size()), newEnd = int32_t(b.size());
    TWalk walk;
    int32_t i = 0, j = 0;
    while (skip(a.data(), i, oldEnd, b.data(), j, newEnd)) {
        walk.Stops.push_back({i, j});
        const int64_t shared = CommonLbas(old, size_t(i), size_t(i) + WalkQuad, now, size_t(j), size_t(j) + WalkQuad);
        EXPECT_GT(shared, 0) << "a stop at quads apart: " << i << ", " << j;
        walk.Found += shared;
        StepPastQuads(a.data(), i, b.data(), j);
    }
    walk.Stops.push_back({i, j});
    EXPECT_TRUE(i > oldEnd - WalkQuad || j > newEnd - WalkQuad);
    walk.Found += CommonLbas(old, size_t(i), old.size(), now, size_t(j), now.size());
    return walk;
}

TEST(ApartWalk, BothFormsStopAtTheQuadsThatShareAnLbaAndPassNoneOver) {
    struct TCase {
        const char* Name;
        TLbas Old, New;
    };
    const TCase cases[] = {
        {"interleaved, none in common", Steps(0, 256, 1000), Steps(128, 256, 1000)},
        {"the same LBAs", Steps(0, 256, 203), Steps(0, 256, 203)},
        {"one in three in common", Steps(0, 256, 999), Steps(0, 3 * 256 / 2, 666)},
        {"other steps, meeting now and then", Steps(5, 7, 900), Steps(5, 11, 600)},
        {"a run only in the old log", Joined(Steps(0, 1, 50), Steps(1000, 1, 300)), Steps(0, 2, 25)},
        {"the new log after the old one", Steps(0, 1, 100), Steps(100, 1, 100)},
        {"one common LBA at the very end", Joined(Steps(0, 2, 41), {1000}), Joined(Steps(1, 2, 43), {1000})},
        {"logs shorter than a quad", Steps(0, 1, 3), Steps(0, 1, 9)},
    };
    for (const TCase& c : cases) {
        const TWalk plain = Walk(SkipQuadsApartPlain, c.Old, c.New);
        EXPECT_EQ(plain.Found, CommonLbas(c.Old, 0, c.Old.size(), c.New, 0, c.New.size())) << c.Name;
        if (!WideTallyAvailable()) continue;
        const TWalk wide = Walk(SkipQuadsApartWide, c.Old, c.New);
        EXPECT_EQ(wide.Stops, plain.Stops) << c.Name;
    }
}

}  // namespace
