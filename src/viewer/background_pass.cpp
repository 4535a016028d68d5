#include "background_pass.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "background_worker.h"
#include "done_message.h"
#include "growing_tally.h"
#include "log_read.h"
#include "mapped_file.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "scope_exit.h"
#include "sys_error.h"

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
          // A log another process writes is read beside its writer, as its mapping was opened.
          sharing_(file.BeingWritten ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ),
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

    // One handle for each of count reads at a time, opened before the first
    // read: an open of a file on some media waits for the reads under way
    // (a FUSE file's open drops its cached pages), and under Wine the
    // server, and with it every window, waits too.
    void OpenHandles(int count) {
        for (int k = 0; k < count; ++k) GiveBack(OpenHandle());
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
        return OpenHandle();
    }
    HANDLE OpenHandle() {
        const HANDLE handle =
            CreateFileW(path_.c_str(), GENERIC_READ, sharing_, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) RaiseError(ReadFailedFormat, path_, true);
        return handle;
    }
    void GiveBack(HANDLE handle) {
        std::lock_guard<std::mutex> guard(lock_);
        free_.push_back(handle);
    }

    std::wstring path_;
    DWORD sharing_;
    uint64_t openedSize_;
    ptrdiff_t recordsOffset_;
    DWORD delayMs_ = 0;
    std::mutex lock_;
    std::vector<HANDLE> free_;  // open, not in use
};

namespace {

// The window's thread goes first: the pass takes whatever it leaves. Each
// thread of one pass is lowered once, at its first read.
class TLoweredThreads {
public:
    void LowerThisThread() {
        const DWORD id = GetCurrentThreadId();
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return;
            ids_.push_back(id);
        }
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    }

private:
    std::mutex lock_;
    std::vector<DWORD> ids_;
};

// The records the window shows, read before the pass's threads take the
// medium: its first paint then finds them in the system's cache instead of
// waiting behind every thread's reads of a slow medium.
void ReadShownRecords(TLogReader& reader, TShownRecords shown) {
    if (shown.Count <= 0) return;
    std::vector<TScanRecord> buffer(size_t(shown.Count));
    reader.Read(shown.First, shown.Count, buffer.data());
}

void RunPass(TOpenPass& pass, TLogReader* reader, const TScanRecord* records, TShownRecords shown) {
    // The reader's handles close once the pass's threads have stopped, however it ended.
    const TScopeExit closeHandles([reader] {
        if (reader) reader->CloseHandles();
    });
    const int threads = PassThreadCount();
    if (reader) {
        reader->OpenHandles(threads);
        ReadShownRecords(*reader, shown);
    }
    TLoweredThreads lowered;
    pass.Run(
        [&](int64_t begin, int32_t count, TScanRecord* buffer) {
            lowered.LowerThisThread();
            return reader ? reader->Read(begin, count, buffer) : records + begin;
        },
        threads);
}

// The new records in the pass's largest pieces, one thread: they follow those taken, in order.
void TakeGrowth(TLogReader& reader, int64_t begin, int64_t end, TGrowingTally& tally, const TWorkerControl& control) {
    const TScopeExit closeHandles([&reader] { reader.CloseHandles(); });
    std::vector<TScanRecord> buffer(PassLargestPieceRecords);
    for (int64_t at = begin; at < end && !control.Cancelled.load(std::memory_order_relaxed);) {
        const int32_t count = int32_t(std::min<int64_t>(PassLargestPieceRecords, end - at));
        tally.Add(reader.Read(at, count, buffer.data()), count);
        at += count;
    }
}

}  // namespace

TLogPass::TLogPass() = default;

TLogPass::~TLogPass() { Stop(); }

void TLogPass::Start(HWND window, int32_t stripWidth, const TOpenLog& log, const TCategoryBounds& bounds,
                     TShownRecords shown) {
    Stop();
    const TOpenPassPlan plan = PlanOpenPass(log.Log.RecordCount, stripWidth, 65536);
    pass_ = std::make_unique<TOpenPass>(plan, StartCategoryTally(bounds), &worker_.Control());
    if (log.File && log.File->Data) reader_ = std::make_unique<TLogReader>(*log.File, log.Log.Records);
    TOpenPass* pass = pass_.get();
    TLogReader* reader = reader_.get();
    const TScanRecord* records = log.Log.Records;
    worker_.Start([pass, reader, records, shown](TWorkerControl&) { RunPass(*pass, reader, records, shown); },
                  DoneMessage(window, WM_PASS_DONE), plan.Chunks);
}

void TLogPass::StartGrowth(HWND window, const TOpenLog& log, int64_t first, TGrowingTally& tally) {
    Stop();
    reader_ = std::make_unique<TLogReader>(*log.File, log.Log.Records);
    TLogReader* reader = reader_.get();
    const int64_t end = log.Log.RecordCount;
    worker_.Start([reader, first, end, &tally](TWorkerControl& control) { TakeGrowth(*reader, first, end, tally, control); },
                  DoneMessage(window, WM_PASS_DONE), 1);
}

void TLogPass::Stop() {
    worker_.Stop();
    reader_.reset();
    pass_.reset();
}

TOpenPass* TLogPass::Running() { return worker_.Running() ? pass_.get() : nullptr; }

TOpenPass* TLogPass::Finish(WPARAM generation) { return worker_.Finish(generation) ? pass_.get() : nullptr; }
