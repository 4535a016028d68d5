// The overview strip: the whole log at once, one pixel column per group of
// consecutive records, coloured by the group's slowest record.
#include <algorithm>
#include <cstring>

#include "alternate_paint.h"
#include "open_log.h"
#include "picture_window.h"
#include "scan_log.h"
#include "settings_store.h"
#include "strip_columns.h"
#include "vararuvido_ctls.h"
#include "view_source.h"
#include "window_record.h"

namespace {

// The columns that the alternate paint gives, down the full height.
void PaintAlternateStrip(const TIndexCanvas& canvas, const TAlternatePaint& paint) {
    const int32_t columns = std::min(paint.StripColumnCount, canvas.Width);
    if (!canvas.Bits) return;
    for (int32_t y = 0; y < canvas.Height && columns > 0; ++y)
        std::memcpy(canvas.Bits + int64_t(y) * canvas.Stride, paint.StripColumns, size_t(columns));
}

// Each column holds its category's palette index, so a recolouring needs only
// the colour table (SCALEVIEW_PALETTECHANGED), never a new pass over the log.
void RenderStrip(const TPictureWindowData& record) {
    const TIndexCanvas canvas = FlushedCanvas(*record.Picture);
    FillIndexRect(canvas, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    if (record.Paint)
        PaintAlternateStrip(canvas, *record.Paint);
    else if (record.Source)
        PaintStrip(canvas, record.Source->Log->Log.Records, record.Source->Log->Log.RecordCount,
                   record.Source->Settings->Scheme.Bounds);
}

void OnPaint(HWND strip, const TPictureWindowData& record) {
    PAINTSTRUCT paint;
    BeginPaint(strip, &paint);
    record.Picture->Draw(record.WindowDC);  // the picture as it is: painting never recomputes
    EndPaint(strip, &paint);
}

void OnRedraw(const TPictureWindowData& record) {
    RenderStrip(record);
    record.Picture->Draw(record.WindowDC);
}

// Columns classified elsewhere (the background pass): the first count of them.
// While an alternate paint is shown they wait for the next redraw.
void OnShowColumns(const TPictureWindowData& record, int32_t count, const uint8_t* columns) {
    if (record.Paint) return;
    const TIndexCanvas canvas = FlushedCanvas(*record.Picture);
    FillIndexRect(canvas, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    if (columns) PaintStripColumns(canvas, columns, count);
    record.Picture->Draw(record.WindowDC);
}

void OnPaletteChanged(const TPictureWindowData& record) {
    SetViewColors(record);
    record.Picture->Draw(record.WindowDC);
}

// Another paint: its colours and its columns, or the categories' from the log.
void OnSetPaint(TPictureWindowData& record, const TAlternatePaint* paint) {
    record.Paint = paint;
    SetViewColors(record);
    OnRedraw(record);
}

// A new width takes new columns, which the owner has counted anew (SCALEVIEW_SHOWCOLUMNS,
// SCALEVIEW_SETPAINT); meanwhile the columns shown are stretched to it.
void OnSize(TPictureWindowData& record, int32_t width, int32_t height) {
    const RECT& shown = record.Picture->BoundsRect;
    if (width <= 0 || height <= 0 || (width == shown.right && height == shown.bottom)) return;
    ResizePicture(record, width, height);
    SetViewColors(record);
    record.Picture->Draw(record.WindowDC);
}

void OnSetSource(TPictureWindowData& record, const TViewSource* source) {
    record.Source = source;
    SetViewColors(record);
}

LRESULT HandleMessage(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CreatePictureWindowData(strip);  // nothing painted until the first SCALEVIEW_REDRAW
        return 0;
    }
    TPictureWindowData* record = WindowRecord<TPictureWindowData>(strip);
    if (!record) return DefWindowProcA(strip, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY: DestroyPictureWindowData(strip); return 0;
        case WM_PAINT: OnPaint(strip, *record); return 0;
        case WM_SIZE: OnSize(*record, LOWORD(lParam), HIWORD(lParam)); return 0;
        case SCALEVIEW_REDRAW: OnRedraw(*record); return 0;
        case SCALEVIEW_SHOWCOLUMNS: OnShowColumns(*record, int32_t(wParam), reinterpret_cast<const uint8_t*>(lParam)); return 0;
        case SCALEVIEW_PALETTECHANGED: OnPaletteChanged(*record); return 0;
        case SCALEVIEW_SETSOURCE: OnSetSource(*record, reinterpret_cast<const TViewSource*>(lParam)); return 0;
        case SCALEVIEW_SETPAINT: OnSetPaint(*record, reinterpret_cast<const TAlternatePaint*>(lParam)); return 0;
    }
    return DefWindowProcA(strip, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ScaleViewWndProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleGuarded(HandleMessage, strip, message, wParam, lParam);
}
