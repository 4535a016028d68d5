#include "fatal_failure.h"

#include <windows.h>

#include "error_box.h"
#include "program_info.h"
#include "viewer_process.h"

namespace {

DWORD WINAPI ShowFailureBox(void* message) {
    ShowMessageBox(nullptr, *static_cast<const std::wstring*>(message), ProgramTitleWide);
    return 0;
}

}  // namespace

bool ShowFatalFailure(const std::wstring& message) {
    if (InterlockedExchange(&ViewerProcess.FailureShown, 1) != 0) return false;
    std::wstring text = message;
    HANDLE box = CreateThread(nullptr, 0, ShowFailureBox, &text, 0, nullptr);
    if (!box) {
        // No thread to spare: the box on this one is still better than none.
        ShowFailureBox(&text);
        return true;
    }
    WaitForSingleObject(box, INFINITE);
    CloseHandle(box);
    return true;
}
