// The program: choose the log, load the settings and resources, open and
// parse the log, run the main window; any failure ends in one error box.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <exception>

#include "antilicense.h"
#include "background_pass.h"
#include "dll_search.h"
#include "fatal_failure.h"
#include "log_page_fault.h"
#include "mapped_file.h"
#include "message_loop.h"
#include "scan_log.h"
#include "scan_log_loader.h"
#include "scope_exit.h"
#include "shared_resources.h"
#include "vararuvido_ctls.h"
#include "vararuvido_config.h"

namespace {

// The log named by the first argument, or else chosen in the open dialog.
bool ChooseLog() {
    if (__argc > 1) {
        LogFileName = __argv[1];
        return true;
    }
    if (!GetOpenFileNameA(&OpenLogDialog)) return false;
    LogFileName = FileNameBuffer;
    return true;
}

void RunViewer() {
    LoadConfiguration();
    LoadSharedResources();
    InitCommonControls();
    RegisterWindowClasses();
    TScopeExit freeResources(FreeSharedResources);
    LogFile = new TMappedFile(LogFileName);
    TScopeExit closeLog(CloseLogFile);  // frees whichever log is open by then
    ParseScanLog();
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
    if (!ChooseLog()) return 0;  // cancelled: nothing shown, nothing read or written
    try {
        RunViewer();
    } catch (const std::exception& error) {
        // Shown already when a fault of the view ended the program first.
        ShowFatalFailure(error.what());
    }
    return 0;
}
