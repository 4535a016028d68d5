#pragma once
// The main window: a modeless dialog made from dialog resource 1. It owns
// the open log, the settings and what is drawn from them, and hands them to
// its controls, commands and dialogs.
#include <windows.h>

#include <string>

#include "category_resources.h"
#include "open_log.h"
#include "settings_store.h"

// What the main window is made with. The window takes the log, the
// settings and the categories over at WM_INITDIALOG and owns them until it
// is destroyed.
struct TMainWindowStart {
    TViewerSettings Settings;
    TOpenLog Log;
    TCategoryResources Categories;  // built from Settings.Scheme
    // The path chosen in the start-up open dialog, where the window's first
    // open dialog starts; empty for none.
    std::wstring ChosenPath;
};

// The dialog's parameter (WM_INITDIALOG's lParam): a TMainWindowStart, emptied there.
INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Where the next open dialog of the main window starts: the path chosen last.
std::wstring LastLogChoice(HWND mainWindow);

// Stops the window's background work (the pass, a comparison) when it is
// left standing after a failure; nothing if it is gone.
void StopMainWindowWork(HWND mainWindow);

// The change notification of the open log's folder while the log is
// followed, else null: the message loop sends the window WM_LOG_CHANGED when
// it is signalled.
HANDLE LogChangeNotice(HWND mainWindow);

// The main window's own values while it exists, for who drives it from
// outside (its tests); changed only on the window's thread.
TOpenLog& OpenLogOf(HWND mainWindow);
TViewerSettings& SettingsOf(HWND mainWindow);
bool DifferenceShownIn(HWND mainWindow);
