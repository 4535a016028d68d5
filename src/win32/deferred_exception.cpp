#include "deferred_exception.h"

#include <windows.h>

#include <exception>
#include <utility>

namespace {

std::exception_ptr PendingException;

}  // namespace

void DeferException() {
    if (!PendingException) PendingException = std::current_exception();
    PostQuitMessage(0);
}

bool ExceptionDeferred() { return bool(PendingException); }

void ClearDeferredException() { PendingException = nullptr; }

void RethrowDeferredException() {
    if (PendingException) std::rethrow_exception(std::exchange(PendingException, nullptr));
}
