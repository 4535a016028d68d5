/*
 * Makes the real windows that the control tests run in and records what the controls send to their
 * parent. A TTestParent or a dialog first has PrepareControls load the resources and register the
 * classes, while CreateChild relies on its parent having done so. ParentProc finds the TTestParent
 * through the window's user data and appends to its lists. The functions that make windows pump
 * messages before they return, but the input helpers only queue input, so a caller has to wait for
 * its effect. The settings, category resources and open log are global and outlast any window made
 * here.
 */
#include "control_fixture.h"

#include <stdexcept>
#include <string>

#include "control_window.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "vararuvido_ctls.h"
#include "viewer_values.h"

namespace {

const char* const ParentClass = "vararuvido.test.parent";

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until the constructor has stored the pointer, so messages sent during creation go to
    // the default procedure.
    auto* parent = reinterpret_cast<TTestParent*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (parent) {
        switch (message) {
            case WM_NOTIFY: {
                // Every WM_NOTIFY is read as a TViewNotify, so a child must send that whole
                // structure and not just an NMHDR. The fields are copied because lParam is good
                // only during the call.
                const auto* notify = reinterpret_cast<const TViewNotify*>(lParam);
                parent->Notifies.push_back(
                    {notify->Header.code, notify->Index, notify->Header.idFrom, notify->Header.hwndFrom});
                return 0;
            }
            case WM_COMMAND: parent->Commands.push_back({wParam, lParam}); return 0;
            case WM_LBUTTONDOWN: ++parent->ButtonDowns; return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterParentClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ParentProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ParentClass;
    RegisterClassExA(&windowClass);  // fails harmlessly when already there
}

}  // namespace

void PrepareControls() {
    // An empty first brush marks the resources as not loaded yet, so they are loaded once however
    // many windows are made.
    if (!CategoryResources.Brushes[0]) LoadSharedResources();
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    // The view class stands for all the program's classes: if it is missing, they are all
    // registered again.
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), VIEW_CLASS, &existing)) RegisterWindowClasses();
    RegisterParentClass();
}

void ResetCategories() {
    Settings.Scheme.Bounds = DefaultBounds;
    Settings.Scheme.Colors = DefaultColors;
    RebuildCategoryResources();
}

TTestParent::TTestParent(int x, int y, int width, int height) {
    PrepareControls();
    // Topmost, so that real clicks are not caught by another window. WS_CLIPCHILDREN keeps the
    // parent's background off the controls, whose pixels are read back.
    window_ = CreateWindowExA(WS_EX_TOPMOST, ParentClass, "controls", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                              width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window_) throw std::runtime_error("CreateWindowEx failed, error " + std::to_string(GetLastError()));
    // The window now points to this object, which therefore must stay at its address while the
    // window lives.
    SetWindowLongPtrA(window_, GWLP_USERDATA, LONG_PTR(this));
    PumpMessages();
}

TTestParent::~TTestParent() {
    // The lists still exist while this body runs, so anything the children send as they are
    // destroyed is recorded without harm.
    DestroyWindow(window_);
    PumpMessages();
}

// Messages still in the queue are not dropped. They are recorded when they are next pumped.
void TTestParent::Clear() {
    Notifies.clear();
    Commands.clear();
    ButtonDowns = 0;
}

HWND CreateChild(const char* className, HWND parent, int id, DWORD style, DWORD exStyle, int x, int y, int clientWidth,
                 int clientHeight) {
    HWND child = CreateSizedChild(className, parent, id, style, exStyle, x, y, clientWidth, clientHeight);
    if (!child) throw std::runtime_error(std::string("no window of ") + className);
    // The source is set before the queued messages are pumped, so the first queued paint already
    // finds it.
    GiveViewSource(child);
    PumpMessages();
    return child;
}

HWND CreateDialogWithControl(const char* className, int id, DWORD style, DWORD exStyle, short x, short y, short width,
                             short height) {
    PrepareControls();
    HWND dialog = CreateControlDialog(className, id, style, exStyle, x, y, width, height);
    if (!dialog) throw std::runtime_error("CreateDialogIndirectParam failed, error " + std::to_string(GetLastError()));
    GiveViewSource(GetDlgItem(dialog, id));
    // Without SWP_NOMOVE this also moves the dialog to the screen's top left corner; the zero size
    // is ignored.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);  // over any other test's window
    PumpMessages();
    return dialog;
}

void ClickAt(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    SetCursorPos(point.x, point.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Press and release go in as one call, so no other input can come between them.
    SendInput(2, inputs, sizeof(INPUT));
}

std::vector<TScanRecord> RecordsWithTimes(const std::vector<int64_t>& times) {
    std::vector<TScanRecord> records(times.size());
    for (size_t i = 0; i < times.size(); ++i) records[i] = {int64_t(i), times[i]};
    return records;
}

void ShowLog(const std::vector<TScanRecord>& records) {
    // Only the pointer is stored, so the vector must outlive its use as the open log and must not
    // be resized meanwhile.
    OpenLog.Log.Records = records.data();
    OpenLog.Log.RecordCount = int32_t(records.size());
}

void MovePointerTo(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary screen. At a width of 1920, x = 960
    // becomes 32785 and the last column, 1919, becomes 65535.
    move.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}
