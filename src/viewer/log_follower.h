#pragma once
// Following the open log while another process writes it: each look asks
// the file's size and header through its handle (never the view), and the
// growth rules (core/log_growth.h) say what that means. The window thread
// looks, on its timer; what reads the earlier view stops before it goes.
#include <cstdint>
#include <functional>
#include <string>

#include "log_growth.h"
#include "open_log.h"

class TLogFollower {
public:
    // Follows open's file from the records open holds now; now is a
    // millisecond clock's (GetTickCount64 on the timer).
    TLogFollower(const TOpenLog& open, int64_t now);

    // One look. New whole records become open's in a grown view of the file
    // (beforeRelease runs just before the earlier view is released); once the
    // log has been idle for GrowthIdleMilliseconds it is checked whole as any
    // log and its header read again. Raises naming the file when the log
    // shrank, was replaced, or stopped with a partial tail; open stays as it
    // was then. With writerGone (its writer is known to have ended) a look
    // that finds nothing new checks it whole at once.
    TGrowthStep Look(TOpenLog& open, int64_t now, const std::function<void()>& beforeRelease = {},
                     bool writerGone = false);

    bool Growing() const { return growth_.Growing; }
    // The file's first bytes as the last look read them (the header's).
    const std::string& HeaderBytes() const { return growth_.HeaderBytes; }

private:
    TLogGrowth growth_;
};
