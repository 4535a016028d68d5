#pragma once
// The size of a device that does not say it (a volume under Wine), found by
// reading single sectors: doubling, then halving, between a sector that is
// there and one past the end. An unreadable sector is there too.
#include <cstdint>
#include <functional>

enum class TSectorProbe { Inside, Beyond, Unknown };

// The device's number of sectors; 0 when a probe could not tell (the
// device gone) or the device is empty.
uint64_t FindEndSector(const std::function<TSectorProbe(uint64_t sector)>& probe);
