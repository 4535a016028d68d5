/*
 * Keeps one set of viewer values for the test program and hands it to controls and to the main
 * window. TestViewSource holds the addresses of the three globals, not copies, so it stays valid
 * while their contents change. The overloads without arguments pass CategoryResources and the
 * current Settings.Scheme on, so a test that changes the scheme has to rebuild before the
 * categories follow it.
 */
#include "viewer_values.h"

#include <cstring>

#include "resource_ids.h"
#include "shared_resources.h"

TViewerSettings Settings;
TOpenLog OpenLog;
TCategoryResources CategoryResources;
TColorChooserMemory ChooserMemory;
HWND MainWindow = nullptr;
const TViewSource TestViewSource = {&OpenLog, &Settings, &CategoryResources};

void RebuildCategoryResources() { RebuildCategoryResources(CategoryResources, Settings.Scheme); }

void LoadSharedResources() { LoadSharedResources(CategoryResources, Settings.Scheme); }

void FreeSharedResources() { FreeSharedResources(CategoryResources); }

void GiveViewSource(HWND control) {
    char name[64] = {};
    GetClassNameA(control, name, sizeof name);
    if (std::strcmp(name, VIEW_CLASS) == 0) SendMessageA(control, VIEW_SETSOURCE, 0, LPARAM(&TestViewSource));
    if (std::strcmp(name, SCALEVIEW_CLASS) == 0)
        SendMessageA(control, SCALEVIEW_SETSOURCE, 0, LPARAM(&TestViewSource));
}

namespace {

BOOL CALLBACK FindMainWindow(HWND window, LPARAM found) {
    char name[64] = {};
    const HWND view = GetDlgItem(window, IDC_BLOCK_VIEW);
    if (view) GetClassNameA(view, name, sizeof name);
    // A window without that child leaves name empty, so the comparison fails and the enumeration
    // goes on.
    if (std::strcmp(name, VIEW_CLASS) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

HWND MainWindowOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMainWindow, LPARAM(&found));
    return found;
}

TMainWindowStart StartFromTestValues() {
    TMainWindowStart start;
    start.Settings = Settings;
    // The file moves but the records are copied, so OpenLog still has its records after the call.
    start.Log.File = std::move(OpenLog.File);
    start.Log.Log = OpenLog.Log;
    RebuildCategoryResources(start.Categories, Settings.Scheme);
    return start;
}
