#pragma once
// What the process keeps outside every owner, because the system calls back
// where no owner is at hand: the in-page handler (on any thread) looks up the
// mapped views, a process that must end at once removes its unfinished
// temporary files, and a window procedure hands its exception over to the
// message loop through the system's frames. One value, each part read and
// changed by its own unit only, under its own lock where threads share it.
#include <windows.h>

#include <exception>
#include <mutex>
#include <string>
#include <vector>

class TMappedFile;

struct TProcessState {
    // Every view mapped now (the open log, the earlier one of a comparison): mapped_file.
    struct {
        SRWLOCK Lock = SRWLOCK_INIT;
        std::vector<const TMappedFile*> Files;
    } Views;
    // The temporary files not yet committed or removed: atomic_file.
    struct {
        std::mutex Lock;
        std::vector<std::wstring> Paths;
    } Unfinished;
    // The first exception of a window procedure, for its message loop (the window thread's): deferred_exception.
    std::exception_ptr PendingException;
};

extern TProcessState ProcessState;
