/*
 * Runs the main dialog: its creation message fills the fields from the open log's shared data, the
 * exit command destroys the window, and the destruction saves the settings and posts the quit
 * message. Exceptions from the handlers are caught in the dialog procedure and handed to
 * DeferException.
 */
#include "main_window.h"

#include <string>

#include "category_resources.h"
#include "main_window_text.h"
#include "message_loop.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "vararuvido_config.h"

namespace {

// Slot i must name the control for CategoryCounts[i], as ShowLog pairs them by index.
const int CountFieldIds[CategoryCount] = {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3,
                                          IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6};
const int LabelFieldIds[CategoryCount] = {IDC_LABEL_1, IDC_LABEL_2, IDC_LABEL_3,
                                          IDC_LABEL_4, IDC_LABEL_5, IDC_LABEL_6};

void SetNumber(HWND window, int id, long long value) {
    SetDlgItemTextA(window, id, std::to_string(value).c_str());
}

void ShowLog(HWND window) {
    SetWindowTextA(window, MainWindowCaption(LogFileName).c_str());
    SetDlgItemTextA(window, IDC_HEADER_EDIT, LogHeaderText.c_str());
    for (int i = 0; i < CategoryCount; ++i) {
        SetDlgItemTextW(window, LabelFieldIds[i], CategoryLabels[i].c_str());
        SetNumber(window, CountFieldIds[i], CategoryCounts[i]);
    }
    SetNumber(window, IDC_TOTAL, RecordCount);
}

BOOL OnInitDialog(HWND window) {
    OpenLogDialog.hwndOwner = window;
    ShowLog(window);
    return TRUE;
}

void OnCommand(HWND window, int command) {
    switch (command) {
        // DestroyWindow sends WM_DESTROY before it returns, so this exit also passes through
        // OnDestroy.
        case CMD_EXIT: DestroyWindow(window); break;
    }
}

void OnDestroy() {
    // If saving throws, the quit message is skipped and DeferException ends the loop instead.
    SaveConfiguration();
    PostQuitMessage(0);
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
            case WM_INITDIALOG: return OnInitDialog(window);
            case WM_COMMAND: OnCommand(window, LOWORD(wParam)); break;
            case WM_DESTROY: OnDestroy(); break;
        }
    } catch (...) {
        DeferException();
    }
    return FALSE;
}
