// The program: choose the log, load the settings and resources, open and
// parse the log, run the main window; any failure ends in one error box.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <string>

#include "open_log.h"
#include "terms_dialog.h"
#include "background_pass.h"
#include "dll_search.h"
#include "error_box.h"
#include "fatal_failure.h"
#include "log_page_fault.h"
#include "mapped_file.h"
#include "message_loop.h"
#include "open_log_dialog.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "scope_exit.h"
#include "shared_resources.h"
#include "vararuvido_ctls.h"
#include "settings_store.h"

namespace {

// The log named by the first argument (from the wide command line, so that
// any name survives).
std::wstring LogOfCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring path = arguments && count > 1 ? arguments[1] : L"";
    LocalFree(arguments);
    return path;
}

// chosen: whether path was chosen in the open dialog, where the window's first open then starts.
void RunViewer(const std::wstring& path, bool chosen) {
    Settings = LoadConfiguration();
    LoadSharedResources();
    InitCommonControls();
    RegisterWindowClasses();
    TScopeExit freeResources(FreeSharedResources);
    TScopeExit closeLog(CloseOpenLog);  // frees whichever log is open by then
    OpenLog = LoadScanLog(path);
    TScopeExit stopPass(StopLogPass);  // before the log's release, on every path
    RunMessageLoop(chosen ? path : std::wstring());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearchToSystem();
    InstallLogPageFaultHandler();
    if (!RegisterTermsDialogClass()) return 0;  // ends the program without a message
    TScopeExit unregisterTerms(UnregisterTermsDialogClass);
    const std::wstring named = LogOfCommandLine();
    const std::wstring path = named.empty() ? ChooseLogFile(nullptr, std::wstring()) : named;
    if (path.empty()) return 0;  // cancelled: nothing shown, nothing read or written
    try {
        RunViewer(path, named.empty());
    } catch (const std::exception& error) {
        // Shown already when a fault of the view ended the program first.
        ShowFatalFailure(ErrorText(error));
    }
    return 0;
}
