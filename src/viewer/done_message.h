#pragma once
// A background job's done notice as a message posted to the window that owns
// the job (wParam: the job's generation): the worker's thread never touches
// the window otherwise.
#include <windows.h>

#include "background_worker.h"

inline TBackgroundWorker::TDoneNotice DoneMessage(HWND window, UINT message) {
    return [window, message](uintptr_t generation) { PostMessageA(window, message, WPARAM(generation), 0); };
}
