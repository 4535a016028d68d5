#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "console_process.h"
#include "errors.h"
#include "stop_request.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

void OnStopSignal(int) { ConsoleProcess.StopRequested = true; }

}  // namespace

void CatchStopRequests(const std::string& stopEvent) {
    if (!stopEvent.empty()) throw Exception("Параметр --stop-event есть только в Windows");
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read the signal interrupts comes back at once
    // (EINTR), and the device's Read tries it again.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return ConsoleProcess.StopRequested; }
