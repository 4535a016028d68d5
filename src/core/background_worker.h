#pragma once
// The one home of background work: a worker owns the thread of its current
// job, the job's cancel flag and progress, and the generation number that
// tells the job's end from those of jobs stopped since. The owner's thread
// (the window's) starts, stops and finishes jobs; a job touches no window: it
// writes its progress into the worker (read on the window's timer) and, once
// over, its done notice posts the generation to the window. What the job
// raises is kept and raised again by Finish, on the owner's thread. Each user
// owns one worker for its kind of job. Platform-neutral.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "parallel_chunks.h"

// What a job and its owner share: the cancel flag that the job looks at, and
// its progress, ChunksDone of Total steps (Total 0: not known yet).
struct TWorkerControl : TPassControl {
    std::atomic<int64_t> Total{0};
};

class TBackgroundWorker {
public:
    using TWork = std::function<void(TWorkerControl& control)>;
    // On the job's thread, once its work has returned or raised: tells the
    // owner's thread (a posted message) the generation of the job that ended.
    using TDoneNotice = std::function<void(uintptr_t generation)>;

    TBackgroundWorker() = default;
    ~TBackgroundWorker() { Stop(); }
    TBackgroundWorker(const TBackgroundWorker&) = delete;
    TBackgroundWorker& operator=(const TBackgroundWorker&) = delete;

    // Stops the running job, if any, then runs work on a thread of its own;
    // total is its steps as far as known now. Returns the job's generation.
    uintptr_t Start(TWork work, TDoneNotice done, int64_t total = 0);

    // Asks the job to stop at its next look at the flag; returns at once.
    void Cancel() { control_.Cancelled = true; }

    // Cancels the job and waits for its thread; its notice, if already given,
    // is stale from now on.
    void Stop();

    // For a done notice: false when generation is not the current job's (a
    // stopped one's). Else joins the job, which is over then, and raises
    // again what its work raised, if anything.
    bool Finish(uintptr_t generation);

    // A job started and neither finished nor stopped.
    bool Running() const { return thread_.joinable(); }
    bool Cancelled() const { return control_.Cancelled; }

    // Progress of the running job in percent of its Total (0 while unknown).
    int Percent() const;
    const TWorkerControl& Control() const { return control_; }
    // For a job's own parts that look at the flag themselves (the open pass).
    TWorkerControl& Control() { return control_; }

private:
    std::thread thread_;
    TWorkerControl control_;
    std::exception_ptr failure_;  // written by the job before its notice
    uintptr_t generation_ = 0;
};
