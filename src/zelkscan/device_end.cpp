/*
 * Finds where a device ends by asking the caller's probe about a number of sectors logarithmic in
 * its size.
 */
#include "device_end.h"

namespace {

// 2^48 sectors: beyond any disk, and the doubling ends there whatever the
// probe says.
constexpr uint64_t MostSectors = uint64_t(1) << 48;

}  // namespace

uint64_t FindEndSector(const std::function<TSectorProbe(uint64_t sector)>& probe) {
    if (probe(0) != TSectorProbe::Inside) return 0;
    uint64_t inside = 0, beyond = 1;
    for (;;) {
        const TSectorProbe found = probe(beyond);
        if (found == TSectorProbe::Unknown) return 0;
        if (found == TSectorProbe::Beyond) break;
        inside = beyond;
        if (beyond >= MostSectors) return 0;
        beyond *= 2;
    }
    // Here inside has been probed as there and beyond as past the end. With 5 sectors the loop
    // starts at 4 and 8; probing 6, then 5, leaves 4 and 5, so 5 is returned.
    while (beyond - inside > 1) {
        const uint64_t middle = inside + (beyond - inside) / 2;
        const TSectorProbe found = probe(middle);
        if (found == TSectorProbe::Unknown) return 0;
        (found == TSectorProbe::Inside ? inside : beyond) = middle;
    }
    return beyond;
}
