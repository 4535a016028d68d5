// Times the real program under Wine: from its start with a large log to its
// visible main window, beside one read of the same file from the page cache;
// and a full repaint of the map at block size 4 (VIEW_RELAYOUT sent to the
// running program's view, median of many).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "test_support.h"

namespace {

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// One sequential read of the whole file in 1 MiB pieces, from its opening to
// its closing, as the start is timed from the process's creation to its
// window; milliseconds.
double ReadWholeFile(const std::string& path) {
    std::vector<char> buffer(1 << 20);
    const double start = Now();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), DWORD(buffer.size()), &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return Now() - start;
}

// The program's first visible window with that caption (or caption suffix),
// polled every millisecond: the driver's usual 20 ms poll would add up to
// 20 ms to every start.
HWND WaitClosely(const TProgramRun& run, const std::string& caption, bool suffix, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND window : VisibleWindowsOf(run.ProcessId())) {
            const std::string text = WindowText(window);
            if (suffix ? EndsWith(text, caption) : text == caption) return window;
        }
        Sleep(1);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// On a slow medium: the start to the visible window of log and of small, the
// pass of log done, and the slowest answer of the window to a message asked
// every 100 ms while the pass runs.
int SlowMediumBench(const std::string& log, const std::string& small) {
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));
    double smallVisible = -1;
    {
        const double start = Now();
        TProgramRun run({small});
        HWND main = WaitClosely(run, std::string(" - ") + ProgramTitle, true, 60000);
        if (main) smallVisible = Now() - start;
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        run.WaitForExit(30000);
    }
    const double start = Now();
    TProgramRun run({log});
    HWND main = WaitClosely(run, std::string(" - ") + ProgramTitle, true, 60000);
    if (!main) {
        std::fprintf(stderr, "start_bench: no main window\n");
        return 1;
    }
    const double visible = Now() - start;
    double worst = 0;
    int samples = 0;
    while (WindowText(main) != MainWindowCaption(log) && Now() - start < 600000) {
        const double asked = Now();
        DWORD_PTR result = 0;
        SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        worst = std::max(worst, Now() - asked);
        ++samples;
        Sleep(100);
    }
    const double counted = Now() - start;
    PostMessageA(main, WM_CLOSE, 0, 0);
    run.WaitForExit(30000);
    std::printf("slow medium: window of the 1,000-record log %.0f ms, of the large log %.0f ms (goal <= 100 ms more)\n",
                smallVisible, visible);
    std::printf("slow medium: the large log counted %.0f ms after the start\n", counted);
    std::printf("slow medium: slowest answer to a message over %d samples during the pass %.1f ms (goal <= 50)\n",
                samples, worst);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--slow-medium") return SlowMediumBench(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_bench LOG [ROUNDS [SMALL_LOG]] | --slow-medium LOG SMALL_LOG"
                             "   (VARARUVIDO_EXE names the program)\n");
        return 2;
    }
    const std::string log = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));
    SetConfigValue("BlockSize", REG_DWORD, DWordBytes(4));

    ReadWholeFile(log);  // into the page cache
    const std::string small = argc > 3 ? argv[3] : "";
    std::vector<double> reads, starts, counted, smallCounted, bare, relayouts, scrolls, paints, roundTrips;
    for (int round = 0; round < rounds; ++round) {
        reads.push_back(ReadWholeFile(log));
        const double start = Now();
        TProgramRun run({log});
        HWND main = WaitClosely(run, std::string(" - ") + ProgramTitle, true, 120000);
        if (!main) {
            std::fprintf(stderr, "start_bench: no main window\n");
            return 1;
        }
        starts.push_back(Now() - start);
        // The background pass done: the caption loses its percent.
        if (!WaitClosely(run, MainWindowCaption(log), false, 120000)) {
            std::fprintf(stderr, "start_bench: the pass never ended\n");
            return 1;
        }
        counted.push_back(Now() - start);
        if (!small.empty()) {
            const double smallStart = Now();
            TProgramRun smallRun({small});
            if (HWND smallMain = WaitClosely(smallRun, MainWindowCaption(small), false, 60000)) {
                smallCounted.push_back(Now() - smallStart);
                PostMessageA(smallMain, WM_CLOSE, 0, 0);
            }
            smallRun.WaitForExit(30000);
        }
        if (round == 0) {
            HWND view = GetDlgItem(main, IDC_BLOCK_VIEW);
            for (int i = 0; i < 200; ++i) {
                double before = Now();
                SendMessageA(view, WM_NULL, 0, 0);  // the cost of asking another process
                roundTrips.push_back(Now() - before);
                before = Now();
                SendMessageA(view, VIEW_RELAYOUT, 0, 0);
                relayouts.push_back(Now() - before);
                before = Now();
                SendMessageA(view, VIEW_SCROLLTOROW, 0, i % 2 ? 0 : 1);  // a full repaint each time
                scrolls.push_back(Now() - before);
                before = Now();
                // The client alone, painted at once: the map without its scroll bar.
                RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                paints.push_back(Now() - before);
            }
        }
        PostMessageA(main, WM_CLOSE, 0, 0);
        run.WaitForExit(30000);

        // The same start without a log to read: a missing file ends in the error box.
        const double bareStart = Now();
        TProgramRun missing({log + ".missing"});
        HWND box = WaitClosely(missing, ProgramTitle, false, 60000);
        if (box) {
            bare.push_back(Now() - bareStart);
            PressButton(box, IDOK);
        }
        missing.WaitForExit(30000);
    }
    const double read = *std::min_element(reads.begin(), reads.end());
    const double started = *std::min_element(starts.begin(), starts.end());
    std::printf("read of the log from the page cache (open, read, close): best %.1f ms, median %.1f ms\n", read,
                Median(reads));
    std::printf(
        "start to visible main window (process creation to the window shown): best %.1f ms, median %.1f ms"
        " over %d rounds\n",
        started, Median(starts), rounds);
    std::printf("start / read: best %.2f, median %.2f (goal <= 2)\n", started / read, Median(starts) / Median(reads));
    const double final = *std::min_element(counted.begin(), counted.end());
    std::printf("start to the window with its final counts: best %.1f ms, median %.1f ms\n", final, Median(counted));
    if (!smallCounted.empty()) {
        const double smallFinal = *std::min_element(smallCounted.begin(), smallCounted.end());
        std::printf("the same with a 1,000-record log: best %.1f ms\n", smallFinal);
        std::printf("(final counts - the 1,000-record log's) / read: %.2f (goal <= 0.5)\n",
                    (final - smallFinal) / read);
    }
    if (!bare.empty()) {
        const double empty = *std::min_element(bare.begin(), bare.end());
        std::printf("start to the error box of a missing log (Wine's process start, no log): best %.1f ms\n", empty);
        std::printf("(start - that) / read: %.2f\n", (started - empty) / read);
    }
    const double trip = Median(roundTrips);
    std::printf("full repaint at block size 4, median over %zu, less a message round trip of %.3f ms:\n",
                relayouts.size(), trip);
    std::printf("  VIEW_RELAYOUT     %.3f ms (goal <= 2)\n", Median(relayouts) - trip);
    std::printf("  VIEW_SCROLLTOROW  %.3f ms (goal <= 2)\n", Median(scrolls) - trip);
    std::printf("  WM_PAINT alone    %.3f ms (no scroll bar update)\n", Median(paints) - trip);
    return 0;
}
