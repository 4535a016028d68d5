// Shows the program's own controls in one window for a screenshot: the block
// map of a sample log, the overview strip and the colour boxes of the six
// categories, the last one focused. Prints "ready" once they are painted and
// ends after the number of seconds given (default 20).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "category_resources.h"
#include "control_window.h"
#include "open_log.h"
#include "sample_log.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "view_source.h"

int main(int argc, char** argv) {
    const DWORD seconds = argc > 1 ? DWORD(std::atoi(argv[1])) : 20;
    SampleLogOptions options;
    options.RecordCount = 200000;
    const std::vector<uint8_t> image = MakeSampleLog(options);
    TLogLayout layout;
    if (!LocateLogParts(image.data(), uint32_t(image.size()), layout)) return 1;
    // What the main window would own and hand the views.
    TViewerSettings settings;
    TOpenLog log;
    TCategoryResources categories;
    const TViewSource source = {&log, &settings, &categories};
    log.Log = ScanLogOf(image.data(), layout, "", "");
    LoadSharedResources(categories, settings.Scheme);
    RegisterWindowClasses();

    HWND top = CreateWindowExA(0, DIALOG_CLASS, "controls showcase", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 740,
                               690, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND view =
        CreateSizedChild(VIEW_CLASS, top, 1002, WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 8, 8, 600, 587);
    HWND strip = CreateSizedChild(SCALEVIEW_CLASS, top, 1003, WS_VISIBLE, WS_EX_CLIENTEDGE, 8, 608, 597, 18);
    for (int i = 0; i < CategoryCount; ++i) {
        HWND box = CreateSizedChild(COLORBOX_CLASS, top, 2000 + i, WS_VISIBLE | WS_TABSTOP, WS_EX_STATICEDGE, 640,
                                    8 + i * 30, 40, 20);
        SendMessageA(box, COLORBOX_SETCOLOR, settings.Scheme.Colors[i], 0);
        if (i == CategoryCount - 1) SetFocus(box);
    }
    SendMessageA(view, VIEW_SETSOURCE, 0, LPARAM(&source));
    SendMessageA(strip, SCALEVIEW_SETSOURCE, 0, LPARAM(&source));
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 700);
    SendMessageA(strip, SCALEVIEW_REDRAW, 0, 0);
    UpdateWindow(top);

    MSG message;
    const DWORD start = GetTickCount();
    bool told = false;
    while (GetTickCount() - start < seconds * 1000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (!told) {
            std::printf("ready\n");
            std::fflush(stdout);
            told = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(top);
    return 0;
}
