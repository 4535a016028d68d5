// Registration of the program's window classes: the controls and the
// dialog class of the main and about dialogs.
#include <cstring>
#include <string>

#include "code_page_text.h"
#include "latency_graph.h"
#include "shared_resources.h"
#include "sys_error.h"
#include "vararuvido_ctls.h"

namespace {

struct TClassRow {
    const char* Name;
    WNDPROC Procedure;
    int WindowExtra;
    HICON Icon;
    HCURSOR Cursor;
    HBRUSH Background;
    bool Unicode;  // its windows take UTF-16 texts whole (the main window's caption)
};

ATOM RegisterUnicode(const WNDCLASSEXA& ansi) {
    static_assert(sizeof(WNDCLASSEXA) == sizeof(WNDCLASSEXW), "the two forms differ in their texts only");
    const std::wstring name = WideFrom(ansi.lpszClassName, CP_ACP);
    WNDCLASSEXW wide;
    std::memcpy(&wide, &ansi, sizeof wide);
    wide.lpszClassName = name.c_str();
    wide.lpszMenuName = nullptr;
    return RegisterClassExW(&wide);
}

}  // namespace

void RegisterWindowClasses() {
    // The controls keep a pointer to their record in extra slot 0.
    const int recordSlot = sizeof(LONG_PTR);
    const TClassRow rows[] = {
        {VIEW_CLASS, ViewWndProc, recordSlot, nullptr, ViewCursor(), BlackBrush(), false},
        {COLORBOX_CLASS, ColorBoxWndProc, recordSlot, nullptr, HandCursor(), nullptr, false},
        {SCALEVIEW_CLASS, ScaleViewWndProc, recordSlot, nullptr, ArrowCursor(), BlackBrush(), false},
        {DIALOG_CLASS, DefDlgProcW, DLGWINDOWEXTRA, MainIcon(), ArrowCursor(), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
         true},
        {LATENCYGRAPH_CLASS, LatencyGraphWndProc, recordSlot, nullptr, ArrowCursor(), nullptr, true},
    };
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // Own contexts: each control takes its context once and keeps it. No double clicks.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    for (const TClassRow& row : rows) {
        windowClass.lpszClassName = row.Name;
        windowClass.lpfnWndProc = row.Procedure;
        windowClass.cbWndExtra = row.WindowExtra;
        windowClass.hIcon = row.Icon;
        windowClass.hCursor = row.Cursor;
        windowClass.hbrBackground = row.Background;
        if (!(row.Unicode ? RegisterUnicode(windowClass) : RegisterClassExA(&windowClass)))
            RaiseError("Не удалось зарегистрировать оконный класс \"%s\"", row.Name, true);
    }
}
