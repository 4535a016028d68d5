// A scanner's writing of a log as another Win32 program of the prefix does
// it, for the viewer's tests of a growing log: it holds the log open for
// writing (sharing reading only) the whole time, and writes a finished log
// again as tools/grow_log.py does: the header blanked, the first records, then
// pieces of PIECE bytes at RATE records a second after GO_FILE exists, and
// the real header last.
//   log_writer SOURCE TARGET FIRST RATE PIECE GO_FILE
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool WriteAll(HANDLE file, const uint8_t* bytes, size_t count) {
    DWORD written = 0;
    return WriteFile(file, bytes, DWORD(count), &written, nullptr) && written == count;
}

std::vector<uint8_t> ReadWhole(const char* path) {
    std::vector<uint8_t> data;
    if (FILE* source = std::fopen(path, "rb")) {
        uint8_t buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, source)) > 0;) data.insert(data.end(), buffer, buffer + got);
        std::fclose(source);
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: log_writer SOURCE TARGET FIRST RATE PIECE GO_FILE\n");
        return 2;
    }
    const std::vector<uint8_t> data = ReadWhole(argv[1]);
    const size_t first = size_t(std::atol(argv[3])), piece = size_t(std::atol(argv[5]));
    const double rate = std::atof(argv[4]);
    if (data.size() < 4 || piece == 0 || rate <= 0) return 2;
    const size_t headerLength = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
    HANDLE target = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (target == INVALID_HANDLE_VALUE) return 1;
    std::vector<uint8_t> head(data.begin(), data.begin() + headerLength + 16 * first);
    std::fill(head.begin() + 4, head.begin() + headerLength, uint8_t(' '));
    if (!WriteAll(target, head.data(), head.size())) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (GetFileAttributesA(argv[6]) == INVALID_FILE_ATTRIBUTES) Sleep(20);

    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (size_t written = head.size(); written < data.size();) {
        const size_t count = std::min(piece, data.size() - written);
        if (!WriteAll(target, data.data() + written, count)) return 1;
        written += count;
        // Paced by the records written so far, so the rate holds over the run.
        const double due = double(written - head.size()) / 16 / rate;
        QueryPerformanceCounter(&now);
        const double pause = due - double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (pause > 0.001) Sleep(DWORD(pause * 1000));
    }
    SetFilePointer(target, 0, nullptr, FILE_BEGIN);
    if (!WriteAll(target, data.data(), headerLength)) return 1;
    CloseHandle(target);
    std::printf("done\n");
    return 0;
}
