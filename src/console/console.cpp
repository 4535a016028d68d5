// The part of the streams that is the same on every system.
#include <atomic>

#include "console.h"
#include "errors.h"

namespace {

std::atomic<bool> StdoutFailed{false};

}  // namespace

void WriteStdout(const std::string& text) {
    if (StdoutFailed || text.empty()) return;
    std::string reason;
    if (WriteStream(TStream::Out, text, reason)) return;
    // Once: what follows would fail as well, and a closed pipe wants no more.
    StdoutFailed = true;
    throw Exception("Не удалось записать в стандартный вывод\n" + reason);
}

void WriteStderr(const std::string& text) {
    std::string reason;
    (void)WriteStream(TStream::Err, text, reason);
}
