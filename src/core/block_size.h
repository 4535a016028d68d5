#pragma once
// The limits of the block map's pitch, for the loader, the zoom and the dialog alike.
#include <cstdint>

constexpr int32_t MinBlockSize = 4;
constexpr int32_t MaxBlockSize = 32;
constexpr int32_t DefaultBlockSize = 6;

constexpr bool IsValidBlockSize(int32_t size) { return size >= MinBlockSize && size <= MaxBlockSize; }

constexpr int32_t ClampBlockSize(int32_t size) {
    return size < MinBlockSize ? MinBlockSize : size > MaxBlockSize ? MaxBlockSize : size;
}

// The painted square leaves one pixel of background between neighbours.
constexpr int32_t CellSizeFor(int32_t blockSize) { return blockSize - 1; }

// The pitch after a zoom step of delta pixels, held within the limits.
constexpr int32_t ZoomedBlockSize(int32_t blockSize, int32_t delta) {
    const int64_t size = int64_t(blockSize) + delta;
    return size < MinBlockSize ? MinBlockSize : size > MaxBlockSize ? MaxBlockSize : int32_t(size);
}
