#include "aligned_buffer.h"

TAlignedBuffer::TAlignedBuffer(size_t size, size_t alignment)
    : size_((size + alignment - 1) / alignment * alignment) {
    // By hand rather than aligned_alloc, which MinGW's runtime lacks.
    storage_.reset(new uint8_t[size_ + alignment]);
    const uintptr_t start = reinterpret_cast<uintptr_t>(storage_.get());
    data_ = storage_.get() + ((alignment - start % alignment) % alignment);
}
