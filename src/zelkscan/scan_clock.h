#pragma once
// The monotonic clock a scan times its reads with, in microseconds. An
// interface so that the tests drive time by hand.
#include <cstdint>

class TScanClock {
public:
    virtual ~TScanClock() = default;
    virtual int64_t Microseconds() = 0;
};

// steady_clock: never set back, whatever the system's time does.
class TSteadyClock : public TScanClock {
public:
    int64_t Microseconds() override;
};
