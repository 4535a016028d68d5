// The real program following a log that grows, timed from outside: from a
// record written to the total field that counts it (median and largest of
// many), and the program's processor time while it follows a log that a
// scan writes at 12,500 records a second, an idle log still held by its
// writer, and a finished log, 20 s each.
//   follow_bench FOLDER   (VARARUVIDO_EXE: the program)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exe_driver.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

constexpr int64_t SourceRecords = 400000;
constexpr int32_t FirstRecords = 1000;
constexpr int LatencyTrials = 40;
constexpr DWORD MeasuredMs = 20000;

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The wall clock as Linux's date tells it.
double UnixSeconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return double(uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) / 1e7 - 11644473600.0;
}

// The process's user and kernel time so far, in milliseconds.
double ProcessorMs(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& time) {
        return double(uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// Writes the source's records on from where the log ends, as a scan appends them.
class TScanWriter {
public:
    TScanWriter(const std::string& path, const std::vector<uint8_t>& source, size_t headerLength)
        : source_(source), end_(headerLength + 16 * size_t(FirstRecords)) {
        file_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        Write(0, end_);
    }
    ~TScanWriter() { Close(); }
    bool Open() const { return file_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Open()) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    void Append(int32_t records) {
        Write(end_, 16 * size_t(records));
        end_ += 16 * size_t(records);
    }
    int64_t Records(size_t headerLength) const { return int64_t(end_ - headerLength) / 16; }

private:
    void Write(size_t at, size_t bytes) {
        DWORD written = 0;
        SetFilePointer(file_, LONG(at), nullptr, FILE_BEGIN);
        WriteFile(file_, source_.data() + at, DWORD(bytes), &written, nullptr);
    }
    const std::vector<uint8_t>& source_;
    size_t end_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

std::string TotalOf(HWND main) { return WindowText(GetDlgItem(main, IDC_TOTAL)); }

double Percent(double processorMs, double wallMs) { return processorMs * 100.0 / wallMs; }

// The program's processor time over MeasuredMs while step runs every 250 ms,
// as a share of one core, as the system tells it. Each phase's bounds are
// printed too ("phase NAME FROM TO", Unix seconds), so that
// tools/bench/follow_bench.sh can take the Linux process's own time over
// them, which Wine's figure may leave out.
template <class TStep>
double ProcessorShare(HANDLE process, const char* name, TStep step) {
    const double begun = UnixSeconds();
    const double start = Now(), startCpu = ProcessorMs(process);
    while (Now() - start < MeasuredMs) {
        step();
        Sleep(250);
    }
    const double share = Percent(ProcessorMs(process) - startCpu, Now() - start);
    std::printf("phase %s %.3f %.3f\n", name, begun, UnixSeconds());
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: follow_bench FOLDER\n");
        return 2;
    }
    SampleLogOptions options;
    options.RecordCount = SourceRecords;
    const std::vector<uint8_t> source = MakeSampleLog(options);
    const size_t headerLength = size_t(SampleHeaderLength(options));
    const std::string path = std::string(argv[1]) + "\\growing.bin";
    TScanWriter writer(path, source, headerLength);
    if (!writer.Open()) return 1;

    SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // the terms document is not in the way
    TProgramRun run({path});
    HWND main = run.WaitForWindow(std::string(" - ") + ProgramTitle, true, 60000);
    if (!main || !WaitUntil([&] { return WindowText(main).find(" (идёт запись: ") != std::string::npos; }, 60000)) {
        std::fprintf(stderr, "follow_bench: the program did not show the log growing\n");
        return 1;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, run.ProcessId());

    std::vector<double> latencies;
    for (int trial = 0; trial < LatencyTrials; ++trial) {
        Sleep(100 + DWORD(trial * 37 % 300));  // apart from the timer's beat
        writer.Append(1);
        const std::string expected = std::to_string(writer.Records(headerLength));
        const double written = Now();
        while (TotalOf(main) != expected && Now() - written < 5000) Sleep(1);
        latencies.push_back(Now() - written);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("record written to the total that counts it: median %.0f ms, largest %.0f ms (%d records)\n",
                latencies[latencies.size() / 2], latencies.back(), LatencyTrials);

    // zelkscan writes its records at least every 250 ms: 3,125 a time at 12,500 a second.
    const double scanning = ProcessorShare(process, "scanning", [&] { writer.Append(3125); });
    std::printf("processor, a scan writing 12,500 records a second: %.2f %% of one core (Wine's figure)\n", scanning);
    const double idle = ProcessorShare(process, "idle", [] {});
    std::printf("processor, an idle log its writer still holds: %.2f %% of one core (Wine's figure)\n", idle);
    writer.Close();
    const double finished = ProcessorShare(process, "finished", [] {});
    std::printf("processor, a finished log: %.2f %% of one core (Wine's figure)\n", finished);
    std::printf("records at the end: %s of %lld\n", TotalOf(main).c_str(), (long long)writer.Records(headerLength));
    CloseHandle(process);
    PostMessageA(main, WM_CLOSE, 0, 0);
    run.WaitForExit();
    return 0;
}
