#pragma once
// The values that the main window owns in the program (the open log, the
// settings, the category resources), owned here by the test program, for
// the tests of the controls and dialogs that are given them.
#include <windows.h>

#include "category_resources.h"
#include "main_window.h"
#include "open_log.h"
#include "settings_dialog.h"
#include "settings_store.h"
#include "view_source.h"

extern TViewerSettings Settings;
extern TOpenLog OpenLog;
extern TCategoryResources CategoryResources;
// The settings dialog's colour chooser's memory, for the whole test program as for a run.
extern TColorChooserMemory ChooserMemory;
// The three first above, as a view is given them.
extern const TViewSource TestViewSource;

// CategoryResources from Settings.Scheme.
void RebuildCategoryResources();
// The shared handles, and CategoryResources from Settings.Scheme.
void LoadSharedResources();
// The category brushes of CategoryResources.
void FreeSharedResources();
// A view or strip made by a test draws the test program's values.
void GiveViewSource(HWND control);

// The main window a test made, or found (MainWindowOfThisThread).
extern HWND MainWindow;
// The main window of the calling thread (the one with a block map), else null.
HWND MainWindowOfThisThread();
// A start for the main window from the test program's values: a copy of
// Settings, OpenLog's records (and its file, taken over), fresh categories.
TMainWindowStart StartFromTestValues();
