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
#include "scan_log.h"
#include "scan_log_loader.h"
#include "scope_exit.h"
#include "shared_resources.h"
#include "vararuvido_ctls.h"
#include "settings_store.h"

namespace {

// The log named by the first argument (from the wide command line, so that
// any name survives), or else chosen in the open dialog.
bool ChooseLog(std::wstring& path) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count > 1) path = arguments[1];
    LocalFree(arguments);
    if (!path.empty()) return true;
    if (!GetOpenFileNameW(&OpenLogDialog)) return false;
    path = FileNameBuffer;
    return true;
}

void RunViewer(const std::wstring& path) {
    Settings = LoadConfiguration();
    LoadSharedResources();
    InitCommonControls();
    RegisterWindowClasses();
    TScopeExit freeResources(FreeSharedResources);
    TScopeExit closeLog(CloseOpenLog);  // frees whichever log is open by then
    OpenLog = LoadScanLog(path);
    TScopeExit stopPass(StopLogPass);  // before the log's release, on every path
    RunMessageLoop();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearchToSystem();
    InstallLogPageFaultHandler();
    if (!RegisterTermsDialogClass()) return 0;  // ends the program without a message
    TScopeExit unregisterTerms(UnregisterTermsDialogClass);
    InitOpenLogDialog();
    std::wstring path;
    if (!ChooseLog(path)) return 0;  // cancelled: nothing shown, nothing read or written
    try {
        RunViewer(path);
    } catch (const std::exception& error) {
        // Shown already when a fault of the view ended the program first.
        ShowFatalFailure(ErrorText(error));
    }
    return 0;
}
