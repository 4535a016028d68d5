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

void RunMessageLoop(const std::wstring& chosenAtStart) {
    ClearDeferredException();
    // The wide form, so that the controls take the wide labels ("≤" has no ANSI form).
    MainWindow = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                    LPARAM(&chosenAtStart));
    // Without a window nothing could ever post WM_QUIT.
    if (!MainWindow) RaiseError("Не удалось создать главное окно \"%s\"", ProgramTitle, true);
    if (!ExceptionDeferred()) ShowWindow(MainWindow, SW_SHOW);

    // Only keystrokes that became commands reach IsDialogMessage: Tab, Esc and
    // Enter stay with the focused control instead of acting as dialog keys.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorA(MainWindow, AccelTable(), &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (!IsCommandOnlyKey(message) && !IsDialogMessageA(MainWindow, &message)) {
            DispatchMessageA(&message);
        }
    }
    RethrowDeferredException();
}
