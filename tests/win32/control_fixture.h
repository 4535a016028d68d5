#pragma once
// Real windows for the tests of the program's controls: a parent that records
// what its children send, bounded waits, and pixels read back.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "exe_driver.h"  // PumpMessages, WaitUntil
#include "scan_record.h"
#include "viewer_values.h"

// The shared handles, the category resources and the window classes, made
// once per process (the classes again if a test unregistered them).
void PrepareControls();
// The default category tables and their palette and brushes.
void ResetCategories();

struct TSentNotify {
    UINT Code;
    int32_t Index;
    UINT_PTR IdFrom;
    HWND From;
};

struct TSentCommand {
    WPARAM WParam;
    LPARAM LParam;
};

// A visible top-level window, topmost, that keeps every WM_NOTIFY and WM_COMMAND.
class TTestParent {
public:
    TTestParent(int x = 0, int y = 0, int width = 900, int height = 760);
    ~TTestParent();
    TTestParent(const TTestParent&) = delete;
    TTestParent& operator=(const TTestParent&) = delete;
    HWND Handle() const { return window_; }
    void Clear();

    std::vector<TSentNotify> Notifies;
    std::vector<TSentCommand> Commands;
    int ButtonDowns = 0;  // WM_LBUTTONDOWN that reached the parent itself

private:
    HWND window_ = nullptr;
};

// A child of className whose client area is clientWidth x clientHeight; a
// view or strip is given the test program's values (viewer_values.h).
HWND CreateChild(const char* className, HWND parent, int id, DWORD style, DWORD exStyle, int x, int y, int clientWidth,
                 int clientHeight);

// A modeless topmost dialog in the main dialog's font (Tahoma 8) holding one
// control of className at the given place and size in dialog units, as the
// main dialog holds it; the control's ID is id.
HWND CreateDialogWithControl(const char* className, int id, DWORD style, DWORD exStyle, short x, short y, short width,
                             short height);

// A left click of real input at a point of window's client area.
void ClickAt(HWND window, int x, int y);

// Records with the given times; Lba is the index.
std::vector<TScanRecord> RecordsWithTimes(const std::vector<int64_t>& times);
// Publishes records as the open log.
void ShowLog(const std::vector<TScanRecord>& records);

// The pointer moved to a point of window's client area by real input.
void MovePointerTo(HWND window, int x, int y);
