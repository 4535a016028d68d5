#pragma once
// Memory in huge pages where the system has them (Linux's transparent ones):
// a fault for each 2 MiB written instead of one for each 4 KiB, which among
// many threads also wait on each other, and as few pages to give back.
#include <cstddef>
#include <cstdint>

constexpr size_t HugePageBytes = size_t(2) << 20;

// A region of at least bytes, aligned to a huge page and zeroed, its pages
// not touched yet; null where huge pages would not save faults (less than
// one, or a system without them). *mapped: the bytes to give back.
uint8_t* MapHugePages(size_t bytes, size_t& mapped);
void UnmapHugePages(uint8_t* region, size_t mapped);
