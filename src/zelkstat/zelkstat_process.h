#pragma once
// What zelkstat keeps for the whole process, outside every owner: what its
// fault handlers reach (a signal or a vectored handler is given no owner),
// and the flags that the process's end reads. One value; each part is read
// and changed by its own unit only.
#include <atomic>
#include <mutex>

#if !defined(_WIN32)
#include <semaphore.h>
#include <signal.h>

#include <cstdint>
#endif

struct TLogView;
struct TLogViewSlot;

struct TZelkstatProcess {
    // The mappings stay for the process's end to release (log_file).
    bool LeaveMappingsToTheExit = false;
    // The fault handler is installed once (log_fault).
    std::once_flag FaultHandlerInstalled;
#if defined(_WIN32)
    // The first fault of a log's view is reported; the others wait for the end (log_fault_win).
    std::atomic<bool> FaultTaken{false};
#else
    // The views of the logs, for the signal handler (log_views).
    struct {
        std::atomic<TLogViewSlot*> Slots{nullptr};
        std::atomic<int> SlotCount{0};
        std::atomic<bool> FaultTaken{false};
    } Views;
    // The fault that the handler recorded, for the reporter it wakes (log_fault_posix).
    struct {
        sem_t Seen;
        const TLogView* View = nullptr;
        const uint8_t* Address = nullptr;
        struct sigaction EarlierBusAction, EarlierSegvAction;
    } Fault;
#endif
};

extern TZelkstatProcess ZelkstatProcess;
