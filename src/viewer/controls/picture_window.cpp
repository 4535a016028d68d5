#include "picture_window.h"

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
