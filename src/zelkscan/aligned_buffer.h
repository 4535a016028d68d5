#pragma once
// A buffer whose start and size are multiples of its alignment: unbuffered
// reads (O_DIRECT, FILE_FLAG_NO_BUFFERING) take nothing else. Allocated once
// for the whole scan, so memory stays flat whatever the disk's size.
#include <cstddef>
#include <cstdint>
#include <memory>

class TAlignedBuffer {
public:
    // size rounded up to alignment (a power of two).
    TAlignedBuffer(size_t size, size_t alignment);
    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> storage_;
    uint8_t* data_;
    size_t size_;
};

// What every scan's buffer is aligned to: the largest sector in use and the
// page, whichever is larger.
constexpr size_t ReadAlignment = 4096;
