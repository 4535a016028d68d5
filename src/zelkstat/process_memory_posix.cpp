#include "process_memory.h"

#include <malloc.h>

void KeepFreedMemoryToTheExit() {
#if defined(__GLIBC__)
    // Up to the largest that glibc takes from its heaps; the log's mapping is not the heap's.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}
