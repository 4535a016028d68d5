// The program: choose the log, load the settings and resources, open and
// parse the log, run the main window; any failure ends in one error box.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <string>

#include "terms_dialog.h"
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
// The main window owns the log, the settings and the categories from its
// creation on, and stops its pass before the log goes.
void RunViewer(const std::wstring& path, bool chosen) {
    TMainWindowStart start;
    start.Settings = LoadConfiguration();
    LoadSharedResources(start.Categories, start.Settings.Scheme);
    InitCommonControls();
    RegisterWindowClasses();
    start.Log = LoadScanLog(path);
    if (chosen) start.ChosenPath = path;
    RunMessageLoop(start);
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
