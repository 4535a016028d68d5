#include "process_memory.h"

#include <malloc.h>

void KeepFreedMemoryToTheExit() {
#if defined(__GLIBC__)
    // Up to the largest that glibc takes from its heaps; the log's mapping is not the heap's.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Each thread's heap grows by a protection change of its reserve, which
    // holds up the page faults of the others; in steps of its pad, a few
    // dozen such changes instead of hundreds (the pad is address space, its
    // pages untouched).
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}
