// The overview strip: the whole log at once, one pixel column per group of
// consecutive records, each a stacked bar of the group's categories or in
// the colour of its slowest record, with a frame over the columns that the
// block map shows. A click or a drag asks the parent to show that part.
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

struct TStripRecord : TPictureWindowData {
    TStripStyle Style = TStripStyle::Stacked;
    // The columns shown, counted here or given by the pass: a new style or
    // frame is drawn from them, never from the log.
    std::vector<TStripColumn> Columns;
    // The records the block map shows; none while Count is 0.
    int64_t FrameFirst = 0, FrameCount = 0;
};

TStripRecord& RecordOf(HWND strip) { return static_cast<TStripRecord&>(*WindowRecord<TPictureWindowData>(strip)); }

int32_t RecordCountOf(const TStripRecord& record) { return record.Source ? record.Source->Log->Log.RecordCount : 0; }

// The columns that the alternate paint gives, down the full height.
void PaintAlternateStrip(const TIndexCanvas& canvas, const TAlternatePaint& paint) {
    const int32_t columns = std::min(paint.StripColumnCount, canvas.Width);
    if (!canvas.Bits) return;
    for (int32_t y = 0; y < canvas.Height && columns > 0; ++y)
        std::memcpy(canvas.Bits + int64_t(y) * canvas.Stride, paint.StripColumns, size_t(columns));
}

// Each pixel holds its category's palette index, so a recolouring needs only
// the colour table (SCALEVIEW_PALETTECHANGED), never a new pass over the log.
void RenderColumns(const TStripRecord& record) {
    const TIndexCanvas canvas = FlushedCanvas(*record.Picture);
    FillIndexRect(canvas, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    if (record.Paint)
        PaintAlternateStrip(canvas, *record.Paint);
    else
        PaintStripBars(canvas, record.Columns.data(), int32_t(record.Columns.size()), record.Style);
}

// A one-pixel outline around the frame's columns, on the window only: the
// picture keeps the bars, so a moved frame is the picture drawn again.
void DrawFrame(const TStripRecord& record) {
    const RECT bounds = record.Picture->BoundsRect;
    const TStripSpan span =
        StripColumnsOfRecords(record.FrameFirst, record.FrameCount, RecordCountOf(record), bounds.right);
    if (span.Last < span.First) return;
    RECT frame = {std::max<LONG>(span.First - 1, 0), 0, std::min<LONG>(span.Last + 2, bounds.right), bounds.bottom};
    const HBRUSH brush = CreateSolidBrush(StripFrameColor(record.Source->Settings->Scheme.Colors));
    FrameRect(record.WindowDC, &frame, brush);
    DeleteObject(brush);
}

void Show(const TStripRecord& record) {
    record.Picture->Draw(record.WindowDC);
    DrawFrame(record);
}

void OnPaint(HWND strip, const TStripRecord& record) {
    PAINTSTRUCT paint;
    BeginPaint(strip, &paint);
    Show(record);  // the picture as it is: painting never recomputes
    EndPaint(strip, &paint);
}

// The whole log counted anew.
void OnRedraw(TStripRecord& record) {
    record.Columns.clear();
    if (record.Source && !record.Paint) {
        const TScanLog& log = record.Source->Log->Log;
        record.Columns.resize(size_t(std::max<LONG>(record.Picture->BoundsRect.right, 0)));
        record.Columns.resize(size_t(CountStripColumns(log.Records, log.RecordCount, int32_t(record.Columns.size()),
                                                       record.Source->Settings->Scheme.Bounds, record.Columns.data())));
    }
    RenderColumns(record);
    Show(record);
}

// Columns counted elsewhere (the background pass): the first count of them.
// While an alternate paint is shown they wait for the next redraw.
void OnShowColumns(TStripRecord& record, int32_t count, const TStripColumn* columns) {
    if (record.Paint) return;
    record.Columns.assign(columns, columns ? columns + std::max(count, 0) : columns);
    RenderColumns(record);
    Show(record);
}

void OnSetStyle(TStripRecord& record, TStripStyle style) {
    record.Style = style;
    if (record.Paint) return;  // the difference keeps its own columns
    RenderColumns(record);
    Show(record);
}

void OnSetFrame(TStripRecord& record, int64_t first, int64_t count) {
    record.FrameFirst = first;
    record.FrameCount = count;
    Show(record);
}

void OnPaletteChanged(const TStripRecord& record) {
    SetViewColors(record);
    Show(record);
}

// Another paint: its colours and its columns, or the categories' from the log.
void OnSetPaint(TStripRecord& record, const TAlternatePaint* paint) {
    record.Paint = paint;
    SetViewColors(record);
    OnRedraw(record);
}

// A new width takes new columns, which the owner has counted anew (SCALEVIEW_SHOWCOLUMNS,
// SCALEVIEW_SETPAINT); meanwhile the columns shown are stretched to it.
void OnSize(TStripRecord& record, int32_t width, int32_t height) {
    const RECT& shown = record.Picture->BoundsRect;
    if (width <= 0 || height <= 0 || (width == shown.right && height == shown.bottom)) return;
    ResizePicture(record, width, height);
    SetViewColors(record);
    Show(record);
}

void OnSetSource(TStripRecord& record, const TViewSource* source) {
    record.Source = source;
    SetViewColors(record);
}

// The record under x goes to the parent as SCALEVIEWN_PICKED.
void ReportPicked(HWND strip, const TStripRecord& record, LPARAM lParam) {
    const int32_t index = StripRecordAt(GET_X_LPARAM(lParam), RecordCountOf(record), record.Picture->BoundsRect.right);
    if (index >= 0) NotifyParent(strip, SCALEVIEWN_PICKED, index);
}

// A drag goes on past the strip's ends while the button is held.
void OnButtonDown(HWND strip, const TStripRecord& record, LPARAM lParam) {
    SetCapture(strip);
    ReportPicked(strip, record, lParam);
}

void OnMouseMove(HWND strip, const TStripRecord& record, WPARAM wParam, LPARAM lParam) {
    if ((wParam & MK_LBUTTON) && GetCapture() == strip) ReportPicked(strip, record, lParam);
}

void OnButtonUp(HWND strip) {
    if (GetCapture() == strip) ReleaseCapture();
}

LRESULT HandleMessage(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CreatePictureWindowData(strip, std::make_unique<TStripRecord>());  // nothing painted until the first SCALEVIEW_REDRAW
        return 0;
    }
    if (!WindowRecord<TPictureWindowData>(strip)) return DefWindowProcA(strip, message, wParam, lParam);
    TStripRecord& record = RecordOf(strip);
    switch (message) {
        case WM_DESTROY: DestroyPictureWindowData(strip); return 0;
        case WM_PAINT: OnPaint(strip, record); return 0;
        case WM_SIZE: OnSize(record, LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_LBUTTONDOWN: OnButtonDown(strip, record, lParam); return 0;
        case WM_MOUSEMOVE: OnMouseMove(strip, record, wParam, lParam); return 0;
        case WM_LBUTTONUP: OnButtonUp(strip); return 0;
        case SCALEVIEW_REDRAW: OnRedraw(record); return 0;
        case SCALEVIEW_SHOWCOLUMNS: OnShowColumns(record, int32_t(wParam), reinterpret_cast<const TStripColumn*>(lParam)); return 0;
        case SCALEVIEW_PALETTECHANGED: OnPaletteChanged(record); return 0;
        case SCALEVIEW_SETSOURCE: OnSetSource(record, reinterpret_cast<const TViewSource*>(lParam)); return 0;
        case SCALEVIEW_SETPAINT: OnSetPaint(record, reinterpret_cast<const TAlternatePaint*>(lParam)); return 0;
        case SCALEVIEW_SETSTYLE: OnSetStyle(record, TStripStyle(wParam)); return 0;
        case SCALEVIEW_SETFRAME: OnSetFrame(record, int64_t(wParam), int64_t(lParam)); return 0;
    }
    return DefWindowProcA(strip, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ScaleViewWndProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleGuarded(HandleMessage, strip, message, wParam, lParam);
}
