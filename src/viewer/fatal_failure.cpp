#include "fatal_failure.h"

#include <windows.h>

#include "program_info.h"

namespace {

LONG FailureShown = 0;

DWORD WINAPI ShowFailureBox(void* message) {
    MessageBoxA(nullptr, static_cast<const std::string*>(message)->c_str(), ProgramTitle,
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    return 0;
}

}  // namespace

bool ShowFatalFailure(const std::string& message) {
    if (InterlockedExchange(&FailureShown, 1) != 0) return false;
    std::string text = message;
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
