// The reference of a whole zelkstat process: maps a log, sums its records'
// times on all the threads a pass takes and prints the sum.
//   map_sum LOG
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "parallel_chunks.h"
#include "scan_record.h"

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const int file = open(argv[1], O_RDONLY);
    struct stat info;
    if (file < 0 || fstat(file, &info) != 0 || info.st_size < 4) return 1;
    const size_t size = size_t(info.st_size);
    const auto* data = static_cast<const uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0));
    if (data == MAP_FAILED) return 1;
    uint32_t header;
    std::memcpy(&header, data, 4);
    const auto* records = reinterpret_cast<const TScanRecord*>(data + header);
    const int64_t count = int64_t((size - header) / sizeof(TScanRecord));
    std::atomic<int64_t> total{0};
    TPassControl control;
    RunChunks(count, 1 << 17, PassThreadCount(), control, [&](int64_t, int64_t begin, int64_t end) {
        int64_t sum = 0;
        for (int64_t i = begin; i < end; ++i) sum += records[i].Time;
        total += sum;
    });
    std::printf("%lld\n", static_cast<long long>(total.load()));
    return 0;
}
