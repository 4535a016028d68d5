/*
 * Gives steady-clock time in whole microseconds, meaningful only as differences between readings.
 */
#include "scan_clock.h"

#include <chrono>

int64_t TSteadyClock::Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
