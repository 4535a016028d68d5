#include "background_pass.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "log_read.h"
#include "mapped_file.h"
#include "open_log.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "settings_store.h"
#include "sys_error.h"

namespace {

// Progress messages come at most this often: posted messages go before
// input in the queue, and a steady stream of them would starve it.
constexpr ULONGLONG ProgressIntervalMs = 50;

// Reads the log with ReadFile, which gives a failed read as an error code;
// the pass never touches the mapped view. Each read under way has a handle
// of its own, taken from those the reader keeps (a new one opened when none
// is free) and given back after, all closed once the pass is over: a
// synchronous handle serves one request at a time, and Wine's reads of a
// plain handle need no server round trip, where an overlapped read's event
// needs several.
class TLogReader {
public:
    TLogReader(const TMappedFile& file, const TScanRecord* records)
        : name_(file.FileName),
          path_(file.Path),
          openedSize_(file.SizeLow),
          recordsOffset_(reinterpret_cast<const uint8_t*>(records) - file.Data) {
        // For the tests on a machine without FUSE: a slow medium stood in for
        // by a pause before each piece's read.
        if (const char* delay = std::getenv("ZELK_TEST_READ_DELAY_MS")) delayMs_ = DWORD(std::atoi(delay));
    }

    ~TLogReader() { CloseHandles(); }

    const TScanRecord* Read(int64_t begin, int32_t count, TScanRecord* buffer) {
        const THandleLease file(*this);
        const uint64_t offset = uint64_t(recordsOffset_) + uint64_t(begin) * sizeof(TScanRecord);
        if (delayMs_) Sleep(delayMs_);
        ReadLogBytes(file.Handle, name_, openedSize_, offset, buffer, DWORD(count) * sizeof(TScanRecord));
        return buffer;
    }

    // After the pass's threads have stopped.
    void CloseHandles() {
        for (HANDLE handle : free_) CloseHandle(handle);
        free_.clear();
    }

private:
    // A handle for one read, given back when the read is over, failed or not.
    struct THandleLease {
        explicit THandleLease(TLogReader& reader) : Reader(reader), Handle(reader.TakeHandle()) {}
        ~THandleLease() { Reader.GiveBack(Handle); }
        TLogReader& Reader;
        const HANDLE Handle;
    };

    HANDLE TakeHandle() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!free_.empty()) {
                const HANDLE handle = free_.back();
                free_.pop_back();
                return handle;
            }
        }
        const HANDLE handle =
            CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) RaiseError(ReadFailedFormat, name_, true);
        return handle;
    }
    void GiveBack(HANDLE handle) {
        std::lock_guard<std::mutex> guard(lock_);
        free_.push_back(handle);
    }

    std::string name_;
    std::wstring path_;
    uint64_t openedSize_;
    ptrdiff_t recordsOffset_;
    DWORD delayMs_ = 0;
    std::mutex lock_;
    std::vector<HANDLE> free_;  // open, not in use
};

struct TJob {
    std::unique_ptr<TOpenPass> Pass;
    std::unique_ptr<TLogReader> Reader;  // null: the records are in memory only (no file behind them)
    const TScanRecord* Records = nullptr;  // those records, read only without a reader
    std::thread Driver;
    std::exception_ptr Failure;  // written by the driver before it posts WM_PASS_DONE
    std::atomic<bool> ProgressWaiting{false};
    std::atomic<ULONGLONG> LastProgressMs{0};
};

std::unique_ptr<TJob> Job;
WPARAM Generation = 0;

void PostProgress(TJob& job, HWND window, WPARAM generation) {
    const ULONGLONG now = GetTickCount64();
    if (now - job.LastProgressMs.load(std::memory_order_relaxed) < ProgressIntervalMs) return;
    if (job.ProgressWaiting.exchange(true)) return;
    job.LastProgressMs = now;
    PostMessageA(window, WM_PASS_PROGRESS, generation, 0);
}

// The window's thread goes first: the pass takes whatever it leaves.
void LowerThisThread() {
    thread_local bool lowered = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != FALSE;
    (void)lowered;
}

void RunJob(TJob& job, HWND window, WPARAM generation) {
    try {
        job.Pass->Run(
            [&](int64_t begin, int32_t count, TScanRecord* buffer) {
                LowerThisThread();
                const TScanRecord* piece =
                    job.Reader ? job.Reader->Read(begin, count, buffer) : job.Records + begin;
                PostProgress(job, window, generation);
                return piece;
            },
            PassThreadCount());
    } catch (...) {
        job.Failure = std::current_exception();
    }
    if (job.Reader) job.Reader->CloseHandles();  // the pass's threads have stopped
    PostMessageA(window, WM_PASS_DONE, generation, 0);
}

}  // namespace

void StartLogPass(HWND window, int32_t stripWidth) {
    StopLogPass();
    auto job = std::make_unique<TJob>();
    const TOpenPassPlan plan = PlanOpenPass(OpenLog.Log.RecordCount, stripWidth, 65536);
    job->Pass = std::make_unique<TOpenPass>(plan, StartCategoryTally(Settings.Scheme.Bounds));
    job->Records = OpenLog.Log.Records;
    if (OpenLog.File && OpenLog.File->Data)
        job->Reader = std::make_unique<TLogReader>(*OpenLog.File, OpenLog.Log.Records);
    const WPARAM generation = ++Generation;
    TJob& started = *job;
    Job = std::move(job);
    started.Driver = std::thread(RunJob, std::ref(started), window, generation);
}

void StopLogPass() {
    if (!Job) return;
    Job->Pass->Control().Cancelled = true;
    if (Job->Driver.joinable()) Job->Driver.join();
    Job.reset();
    ++Generation;  // whatever the stopped job posted is stale now
}

TOpenPass* PassOf(WPARAM generation) { return Job && generation == Generation ? Job->Pass.get() : nullptr; }

void PassProgressShown() {
    if (Job) Job->ProgressWaiting = false;
}

void FinishLogPass() {
    if (!Job) return;
    if (Job->Driver.joinable()) Job->Driver.join();
    if (Job->Failure) {
        const std::exception_ptr failure = Job->Failure;
        Job.reset();
        ++Generation;
        std::rethrow_exception(failure);
    }
}
