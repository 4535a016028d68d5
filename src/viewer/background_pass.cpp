#include "background_pass.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "background_worker.h"
#include "done_message.h"
#include "log_read.h"
#include "mapped_file.h"
#include "open_log.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "scope_exit.h"
#include "settings_store.h"
#include "sys_error.h"

namespace {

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
        : path_(file.Path),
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
        ReadLogBytes(file.Handle, path_, openedSize_, offset, buffer, DWORD(count) * sizeof(TScanRecord));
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
        if (handle == INVALID_HANDLE_VALUE) RaiseError(ReadFailedFormat, path_, true);
        return handle;
    }
    void GiveBack(HANDLE handle) {
        std::lock_guard<std::mutex> guard(lock_);
        free_.push_back(handle);
    }

    std::wstring path_;
    uint64_t openedSize_;
    ptrdiff_t recordsOffset_;
    DWORD delayMs_ = 0;
    std::mutex lock_;
    std::vector<HANDLE> free_;  // open, not in use
};

// The pass started last and what it reads through; kept until the next
// start or stop, after its thread has ended.
std::unique_ptr<TOpenPass> Pass;
std::unique_ptr<TLogReader> Reader;  // null: the records are in memory only (no file behind them)
TBackgroundWorker Worker;

// The window's thread goes first: the pass takes whatever it leaves.
void LowerThisThread() {
    thread_local bool lowered = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != FALSE;
    (void)lowered;
}

void RunPass(TOpenPass& pass, TLogReader* reader, const TScanRecord* records) {
    // The reader's handles close once the pass's threads have stopped, however it ended.
    const TScopeExit closeHandles([reader] {
        if (reader) reader->CloseHandles();
    });
    pass.Run(
        [&](int64_t begin, int32_t count, TScanRecord* buffer) {
            LowerThisThread();
            return reader ? reader->Read(begin, count, buffer) : records + begin;
        },
        PassThreadCount());
}

}  // namespace

void StartLogPass(HWND window, int32_t stripWidth) {
    StopLogPass();
    const TOpenPassPlan plan = PlanOpenPass(OpenLog.Log.RecordCount, stripWidth, 65536);
    Pass = std::make_unique<TOpenPass>(plan, StartCategoryTally(Settings.Scheme.Bounds), &Worker.Control());
    if (OpenLog.File && OpenLog.File->Data) Reader = std::make_unique<TLogReader>(*OpenLog.File, OpenLog.Log.Records);
    TOpenPass* pass = Pass.get();
    TLogReader* reader = Reader.get();
    const TScanRecord* records = OpenLog.Log.Records;
    Worker.Start([pass, reader, records](TWorkerControl&) { RunPass(*pass, reader, records); },
                 DoneMessage(window, WM_PASS_DONE), plan.Chunks);
}

void StopLogPass() {
    Worker.Stop();
    Reader.reset();
    Pass.reset();
}

TOpenPass* RunningPass() { return Worker.Running() ? Pass.get() : nullptr; }

TOpenPass* FinishLogPass(WPARAM generation) { return Worker.Finish(generation) ? Pass.get() : nullptr; }
