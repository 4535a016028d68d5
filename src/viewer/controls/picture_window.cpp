#include "picture_window.h"

#include "vararuvido_ctls.h"
#include "window_record.h"

TPictureWindowData& CreatePictureWindowData(HWND window, std::unique_ptr<TPictureWindowData> owned) {
    TPictureWindowData* record = owned.release();
    SetWindowRecord(window, record);
    RECT client = {};
    GetClientRect(window, &client);
    record->WindowDC = GetDC(window);
    record->Picture = std::make_unique<TDIB8Picture>(client.right, client.bottom, 0, nullptr);
    return *record;
}

void DestroyPictureWindowData(HWND window) {
    TPictureWindowData* record = WindowRecord<TPictureWindowData>(window);
    if (!record) return;  // WM_CREATE failed before the record was stored
    record->Picture.reset();
    ReleaseDC(window, record->WindowDC);
    delete record;
    SetWindowRecord(window, nullptr);
}

TIndexCanvas FlushedCanvas(const TDIB8Picture& picture) {
    GdiFlush();
    return picture.Canvas();
}

void NotifyParent(HWND control, UINT code, int32_t index) {
    TViewNotify notify = {};
    notify.Header.hwndFrom = control;
    notify.Header.idFrom = ControlIdOf(control);
    notify.Header.code = code;
    notify.Index = index;
    SendMessageA(ParentOf(control), WM_NOTIFY, notify.Header.idFrom, LPARAM(&notify));
}
