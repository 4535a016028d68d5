// A fault inside a log's mapping (SIGBUS: the medium failed or the file
// shrank) ends the process with the read-failure message instead of a
// bus error. The handler only records the fault and wakes the reporter; the
// reporter asks the file for the reason, writes the message and exits.
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "log_views.h"
#include "zelk_log.h"
#include "zelkstat_process.h"

namespace {

// The fault that the handler records, for the reporter it wakes.
decltype(TZelkstatProcess::Fault)& Fault() { return ZelkstatProcess.Fault; }

// The system's reason for a read of the faulting page, as the fault itself
// does not carry it: an error, or none left to read (the file shrank).
std::string FaultReason(const TLogView& view, const uint8_t* address) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const off_t offset = off_t(size_t(address - view.Begin) / page * page);
    std::vector<char> bytes(page);
    ssize_t got;
    do got = pread(view.File, bytes.data(), page, offset);
    while (got < 0 && errno == EINTR);
    if (got < 0) return std::strerror(errno);
    struct stat info;
    if (got == 0 || (fstat(view.File, &info) == 0 && uint64_t(info.st_size) < view.Size)) return LogShrankText;
    return std::strerror(EIO);  // the read went through this time: the fault's own error is the usual one
}

[[noreturn]] void ReportFaults() {
    while (sem_wait(&Fault().Seen) != 0) {
    }
    const std::string message =
        LoaderMessage(ReadFailedFormat, Fault().View->Path) + "\n" + FaultReason(*Fault().View, Fault().Address) + "\n";
    for (size_t done = 0; done < message.size();) {
        const ssize_t written = write(STDERR_FILENO, message.data() + done, message.size() - done);
        if (written <= 0 && errno != EINTR) break;
        if (written > 0) done += size_t(written);
    }
    _exit(2);
}

void OnFault(int signal, siginfo_t* info, void*) {
    const TLogView* view = LogViewAt(info->si_addr);
    if (!view || info->si_code <= 0) {
        // Not a log's: as without this handler (a fault raises itself again on return).
        sigaction(signal, signal == SIGBUS ? &Fault().EarlierBusAction : &Fault().EarlierSegvAction, nullptr);
        if (info->si_code <= 0) raise(signal);
        return;
    }
    if (IsFirstLogFault()) {
        Fault().View = view;
        Fault().Address = static_cast<const uint8_t*>(info->si_addr);
        sem_post(&Fault().Seen);
    }
    // The faulting code cannot go on; the reporter ends the process.
    for (;;) pause();
}

void Install() {
    sem_init(&Fault().Seen, 0, 0);
    std::thread(ReportFaults).detach();
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &Fault().EarlierBusAction);
    sigaction(SIGSEGV, &action, &Fault().EarlierSegvAction);
}

}  // namespace

void WatchLogFaults() {
    std::call_once(ZelkstatProcess.FaultHandlerInstalled, Install);
}
