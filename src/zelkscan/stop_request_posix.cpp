#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "stop_request.h"

namespace {

volatile sig_atomic_t Requested = 0;

void OnStopSignal(int) { Requested = 1; }

}  // namespace

void CatchStopRequests() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read the signal interrupts comes back at once
    // (EINTR), and the device's Read tries it again.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return Requested != 0; }
