/*
 * Ties a picture control's record to its window: creation hangs it in the window's slot, a resize
 * swaps its picture for a stretched copy, and destruction frees both. Pixel access goes through
 * FlushedCanvas, so that batched GDI drawing lands before the CPU reads or writes. NotifyParent is
 * the way back, a synchronous WM_NOTIFY to the parent.
 */
#include "picture_window.h"

#include "vararuvido_ctls.h"
#include "window_record.h"

TPictureWindowData& CreatePictureWindowData(HWND window, std::unique_ptr<TPictureWindowData> owned) {
    TPictureWindowData* record = owned.release();
    // The window owns the record from here, so a throw while the picture is made leaves it where
    // DestroyPictureWindowData finds it.
    SetWindowRecord(window, record);
    RECT client = {};
    GetClientRect(window, &client);
    record->WindowDC = GetDC(window);
    record->Picture = std::make_unique<TDIB8Picture>(client.right, client.bottom, 0, nullptr);
    return *record;
}

void ResizePicture(TPictureWindowData& record, int32_t width, int32_t height) {
    auto picture = std::make_unique<TDIB8Picture>(width, height, 0, nullptr);
    const TIndexCanvas from = FlushedCanvas(*record.Picture), to = FlushedCanvas(*picture);
    if (from.Bits && to.Bits && from.Width > 0 && from.Height > 0)
        for (int32_t y = 0; y < to.Height; ++y) {
            // Multiplied in 64 bits, then divided, and only then taken by the stride: with 100
            // rows stretched to 250, row 249 reads 249 * 100 / 250 = 99, the last one.
            const uint8_t* source = from.Bits + int64_t(y) * from.Height / to.Height * from.Stride;
            uint8_t* target = to.Bits + int64_t(y) * to.Stride;
            for (int32_t x = 0; x < to.Width; ++x) target[x] = source[int64_t(x) * from.Width / to.Width];
        }
    record.Picture = std::move(picture);
}

void DestroyPictureWindowData(HWND window) {
    TPictureWindowData* record = WindowRecord<TPictureWindowData>(window);
    if (!record) return;  // WM_CREATE failed before the record was stored
    record->Picture.reset();
    ReleaseDC(window, record->WindowDC);
    delete record;
    // Messages that still come after WM_DESTROY then find no record instead of a freed one.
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
