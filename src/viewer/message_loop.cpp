#include "message_loop.h"

#include <windows.h>

#include "deferred_exception.h"
#include "main_window.h"
#include "program_info.h"
#include "resource_ids.h"
#include "shared_resources.h"
#include "sys_error.h"

namespace {

// Esc leaves the difference view through its accelerator; the dialog manager
// would also make it IDCANCEL, the exit command's number.
bool IsCommandOnlyKey(const MSG& message) { return message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE; }

// The next message for the loop, false at WM_QUIT. While the queue is empty
// it waits for the open log's change notification too, without a thread of
// its own, and tells the window when it comes.
bool NextMessage(HWND window, MSG& message) {
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return message.message != WM_QUIT;
        HANDLE notice = LogChangeNotice(window);
        const DWORD woken = MsgWaitForMultipleObjects(notice ? 1 : 0, &notice, FALSE, INFINITE, QS_ALLINPUT);
        if (notice && woken == WAIT_OBJECT_0) SendMessageA(window, WM_LOG_CHANGED, 0, 0);
        if (woken == WAIT_FAILED) return GetMessageA(&message, nullptr, 0, 0) > 0;
    }
}

}  // namespace

void RunMessageLoop(TMainWindowStart& start) {
    ClearDeferredException();
    // The wide form, so that the controls take the wide labels ("≤" has no ANSI form).
    const HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                           MainDialogProc, LPARAM(&start));
    // Without a window nothing could ever post WM_QUIT.
    if (!window) RaiseError("Не удалось создать главное окно \"%s\"", ProgramTitle, true);
    if (!ExceptionDeferred()) ShowWindow(window, SW_SHOW);

    // Only keystrokes that became commands reach IsDialogMessage: Tab, Esc and
    // Enter stay with the focused control instead of acting as dialog keys.
    MSG message;
    while (NextMessage(window, message)) {
        if (!TranslateAcceleratorA(window, AccelTable(), &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (!IsCommandOnlyKey(message) && !IsDialogMessageA(window, &message)) {
            DispatchMessageA(&message);
        }
    }
    // A window left by an exception keeps its state, but nothing of it runs on meanwhile.
    if (ExceptionDeferred()) StopMainWindowWork(window);
    RethrowDeferredException();
}
