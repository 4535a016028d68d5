/*
 * Maps anonymous memory in whole huge pages, aligned to one, and reports the length that
 * UnmapHugePages needs later; on systems other than Linux it returns null.
 */
#include "huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>

uint8_t* MapHugePages(size_t bytes, size_t& mapped) {
    if (bytes < HugePageBytes) return nullptr;
    const size_t size = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    // The extra page leaves room to align: for 3 MiB, size is 4 MiB and 6 are mapped. The tail cut
    // off is never empty, as begin lies less than a page past start.
    void* region = mmap(nullptr, size + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    // The aligned part kept, what lies before and after it given back.
    const uintptr_t start = uintptr_t(region), begin = (start + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    if (begin > start) munmap(region, begin - start);
    munmap(reinterpret_cast<void*>(begin + size), start + HugePageBytes - begin);
    madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
    mapped = size;
    return reinterpret_cast<uint8_t*>(begin);
}

void UnmapHugePages(uint8_t* region, size_t mapped) { munmap(region, mapped); }

#else

uint8_t* MapHugePages(size_t, size_t&) { return nullptr; }
void UnmapHugePages(uint8_t*, size_t) {}

#endif
