/*
 * Carries one exception from a window procedure to the message loop's owner through a slot in the
 * process state.
 */
#include "deferred_exception.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "process_state.h"


void DeferException() {
    if (!ProcessState.PendingException) ProcessState.PendingException = std::current_exception();
    PostQuitMessage(0);
}

bool ExceptionDeferred() { return bool(ProcessState.PendingException); }

void ClearDeferredException() { ProcessState.PendingException = nullptr; }

void RethrowDeferredException() {
    // The slot is emptied before the throw, so a second call does nothing.
    if (ProcessState.PendingException) std::rethrow_exception(std::exchange(ProcessState.PendingException, nullptr));
}
