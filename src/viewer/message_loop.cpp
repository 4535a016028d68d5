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
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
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
