// Times opening a log as the program does, under the real system calls:
// map the file, parse it, recount the categories.
#include <windows.h>

#include <cstdio>

#include "code_page_text.h"
#include "mapped_file.h"
#include "open_log.h"
#include "scan_log.h"
#include "scan_log_loader.h"

// Each round opens the log from scratch into the same TOpenLog and empties it again; the first
// exception ends the run with code 1, before any figures are printed.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_bench LOG [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // Starts above any real round's time, so the first round always replaces it.
    double best = 1e30, total = 0;
    TOpenLog log;
    for (int round = 0; round < rounds; ++round) {
        QueryPerformanceCounter(&start);
        try {
            log.File = std::make_unique<TMappedFile>(WideFrom(argv[1], CP_ACP));
            ParseScanLog(log);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "open_bench: %s\n", error.what());
            return 1;
        }
        QueryPerformanceCounter(&end);
        // Emptied only after the end time is taken, so releasing the file isn't counted and the
        // next round starts with an empty log.
        log = {};
        // Ticks to milliseconds: 50,000 ticks at 10,000,000 a second give 5.0.
        const double ms = double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart);
        if (ms < best) best = ms;
        total += ms;
    }
    std::printf("map + parse + statistics: best %.1f ms, mean %.1f ms over %d rounds\n", best, total / rounds, rounds);
    return 0;
}
