// The block map view: every record of the open log as a square of its
// category's colour, scrolled by whole rows, reporting to its parent.
#include "block_map_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "alternate_paint.h"
#include "category_resources.h"
#include "frame_color.h"
#include "mapped_file.h"
#include "open_log.h"
#include "picture_window.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "view_layout.h"
#include "view_source.h"
#include "window_record.h"

namespace {

TBlockMapRecord& RecordOf(HWND view) { return static_cast<TBlockMapRecord&>(*WindowRecord<TPictureWindowData>(view)); }

TMapLayout& LayoutOf(HWND view) { return RecordOf(view).Layout; }

// Without a source the view shows no block, at the default pitch.
const TScanLog NoLog = {};
const TViewerSettings NoSettings = {};

const TScanLog& ShownLog(const TBlockMapRecord& record) { return record.Source ? record.Source->Log->Log : NoLog; }

const TViewerSettings& ShownSettings(const TBlockMapRecord& record) {
    return record.Source ? *record.Source->Settings : NoSettings;
}

void ComputeLayout(TBlockMapRecord& record) {
    TMapLayout& layout = record.Layout;
    static_cast<TViewLayout&>(layout) = ComputeViewLayout(layout.ViewWidth, layout.ViewHeight,
                                                          ShownSettings(record).BlockSize, ShownLog(record).RecordCount);
}

void DrawSelectionFrame(const TBlockMapRecord& record);
void FollowWithScrollBar(HWND view);

int32_t ShownEnd(const TBlockMapRecord& record) {
    const TShownRecords shown = ShownRecords(record.Layout, ShownLog(record).RecordCount);
    return shown.First + shown.Count;
}

void Repaint(HWND view) {
    TBlockMapRecord& record = RecordOf(view);
    if (record.Source) CheckOpenLogWhole(*record.Source->Log);
    const TViewerSettings& settings = ShownSettings(record);
    RenderMap(record, record.Layout, ShownLog(record), settings.Scheme.Bounds, settings.BlockSize);
    record.PaintedEnd = ShownEnd(record);
    DrawSelectionFrame(record);
}

// The picture and the window moved up by dy pixel lines: the rows that stay
// are not painted again, and the window copies them in place.
void ScrollPictureUp(const TBlockMapRecord& record, const TIndexCanvas& canvas, int32_t dy) {
    const size_t stride = size_t(canvas.Stride);
    std::memmove(canvas.Bits, canvas.Bits + size_t(dy) * stride, size_t(canvas.Height - dy) * stride);
    FillIndexRect(canvas, 0, canvas.Height - dy, canvas.Width, canvas.Height, BackgroundIndex);
    ScrollDC(record.WindowDC, 0, -dy, nullptr, nullptr, nullptr, nullptr);
}

// A log that only grew, at the same pitch, its top row the same or a few
// rows further down (it follows its end): the rows already in the picture
// stay (moved up), and only those from the first record not yet in it are
// painted and copied to the window. Following a scan costs its new squares,
// not the whole map. False when more than that changed.
bool PaintGrownRows(HWND view, int32_t topRow, int32_t oldBlocksPerRow, int32_t oldCellSize) {
    TBlockMapRecord& record = RecordOf(view);
    TMapLayout& layout = record.Layout;
    const TViewerSettings& settings = ShownSettings(record);
    const int32_t pitch = settings.BlockSize, rowsUp = topRow - layout.TopRow;
    if (!record.Source || record.Paint || rowsUp < 0 || rowsUp >= layout.VisibleRows ||
        layout.BlocksPerRow != oldBlocksPerRow || layout.CellSize != oldCellSize || pitch <= 0)
        return false;
    CheckOpenLogWhole(*record.Source->Log);
    const TIndexCanvas canvas = FlushedCanvas(*record.Picture);
    if (rowsUp > 0) {
        ScrollPictureUp(record, canvas, std::min(rowsUp * pitch, canvas.Height));
        layout.TopRow = topRow;
        FollowWithScrollBar(view);
    }
    const int32_t first = int32_t(int64_t(layout.TopRow) * layout.BlocksPerRow), end = ShownEnd(record);
    const int32_t row = (std::max(record.PaintedEnd, first) - first) / layout.BlocksPerRow;
    const int32_t from = first + row * layout.BlocksPerRow;
    if (end > from) {
        TIndexCanvas rows = canvas;
        const int32_t top = std::min(row * pitch, rows.Height);
        rows.Bits += size_t(top) * size_t(rows.Stride);
        rows.Height -= top;
        PaintBlockSquares(rows, ShownLog(record).Records + from, end - from, settings.Scheme.Bounds,
                          layout.BlocksPerRow, pitch, layout.CellSize);
        BitBlt(record.WindowDC, 0, top, layout.ViewWidth, layout.ViewHeight - top, record.Picture->DC, 0, top, SRCCOPY);
    }
    record.PaintedEnd = std::max(end, record.PaintedEnd);
    DrawSelectionFrame(record);
    return true;
}

TRect FrameOf(const TBlockMapRecord& record, int32_t index) {
    return SelectionFrameRect(record.Layout, ShownSettings(record).BlockSize, index, ShownLog(record).RecordCount);
}

// The picture's pixels where the frame of index was: only that area is copied again.
void EraseFrame(const TBlockMapRecord& record, int32_t index) {
    const TRect frame = FrameOf(record, index);
    if (frame.Empty()) return;
    const RECT& bounds = record.Picture->BoundsRect;
    const LONG left = std::max<LONG>(frame.Left, 0), top = std::max<LONG>(frame.Top, 0);
    const LONG right = std::min<LONG>(frame.Right, bounds.right), bottom = std::min<LONG>(frame.Bottom, bounds.bottom);
    if (right > left && bottom > top)
        BitBlt(record.WindowDC, left, top, right - left, bottom - top, record.Picture->DC, left, top, SRCCOPY);
}

// The frame's colour stands apart from every colour the map shows now and its background.
void ChooseFrameColor(TBlockMapRecord& record) {
    uint32_t colors[256];
    size_t count = 0;
    const auto take = [&](const RGBQUAD* palette, int32_t entries) {
        for (int32_t i = 0; i < entries && count < 256; ++i)
            colors[count++] = RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    };
    if (record.Paint)
        take(record.Paint->Palette, record.Paint->PaletteCount);
    else if (record.Source)
        take(record.Source->Categories->Palette, CategoryCount);
    record.FrameColor = FrameColorAgainst(colors, count);
}

// The selected block's frame, if it is on screen, over what the window shows; the picture stays the map's.
void DrawSelectionFrame(const TBlockMapRecord& record) {
    const TRect frame = FrameOf(record, record.Selected);
    if (frame.Empty()) return;
    // Four bars of the frame's colour; the window's context clips them to the view.
    const RECT bars[] = {
        {frame.Left, frame.Top, frame.Right, frame.Top + FrameThickness},
        {frame.Left, frame.Bottom - FrameThickness, frame.Right, frame.Bottom},
        {frame.Left, frame.Top + FrameThickness, frame.Left + FrameThickness, frame.Bottom - FrameThickness},
        {frame.Right - FrameThickness, frame.Top + FrameThickness, frame.Right, frame.Bottom - FrameThickness},
    };
    SetDCBrushColor(record.WindowDC, record.FrameColor);
    const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));  // the system's; never deleted
    for (const RECT& bar : bars) FillRect(record.WindowDC, &bar, brush);
}

// The frame moves to index (-1: none), and the owner hears of it as of a click.
void SelectBlock(HWND view, int32_t index) {
    TBlockMapRecord& record = RecordOf(view);
    if (index >= ShownLog(record).RecordCount) index = -1;
    EraseFrame(record, record.Selected);
    record.Selected = index;
    DrawSelectionFrame(record);
    NotifyParent(view, VIEWN_SELECTED, index);
}

// The bar shows the range 0..MaxTopRow and the position TopRow. Only what
// differs from what it shows is set, in one call: every set redraws the whole
// bar, which costs several full repaints of the map with Wine's themed bars.
void UpdateScrollBar(HWND view) {
    const TMapLayout& layout = LayoutOf(view);
    SCROLLINFO shown = {};
    shown.cbSize = sizeof shown;
    shown.fMask = SIF_RANGE | SIF_POS;
    const bool known = GetScrollInfo(view, SB_VERT, &shown) != FALSE;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    if (!known || shown.nMin != 0 || shown.nMax != layout.MaxTopRow) {
        // Range only: the thumb is not proportional, and with nothing to scroll the bar stays, disabled.
        info.fMask |= SIF_RANGE | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        info.nMax = layout.MaxTopRow;
    }
    if (!known || shown.nPos != layout.TopRow) {
        info.fMask |= SIF_POS;
        info.nPos = layout.TopRow;
    }
    if (info.fMask != 0) SetScrollInfo(view, SB_VERT, &info, TRUE);
}

// The bar follows the map at most once a frame: held PageDown or a fast
// wheel moves the map many times a frame, and every set of the bar redraws
// it. An update after a quiet frame is made at once; one within a frame of
// the last waits for the frame's timer, which makes it with the latest row.
constexpr UINT ScrollBarFrameMs = 16;

void FollowWithScrollBar(HWND view) {
    TBlockMapRecord& record = RecordOf(view);
    if (record.ScrollBarPending) return;  // the timer will show the latest row
    const DWORD now = GetTickCount();
    if (now - record.LastScrollBarUpdate >= ScrollBarFrameMs) {
        UpdateScrollBar(view);
        record.LastScrollBarUpdate = now;
        return;
    }
    record.ScrollBarPending = SetTimer(view, TIMER_SCROLLBAR, ScrollBarFrameMs, nullptr) != 0;
    if (!record.ScrollBarPending) UpdateScrollBar(view);
}

// The frame's update, or one that cannot wait (a new range).
void UpdateScrollBarNow(HWND view) {
    TBlockMapRecord& record = RecordOf(view);
    if (record.ScrollBarPending) KillTimer(view, TIMER_SCROLLBAR);
    record.ScrollBarPending = false;
    UpdateScrollBar(view);
    record.LastScrollBarUpdate = GetTickCount();
}

// The thumb's full position: WM_VSCROLL's 16 bits wrap past 65,535 rows.
int32_t TrackPosition(HWND view) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(view, SB_VERT, &info);
    return info.nTrackPos;
}

// A move the user made: the bar follows and the parent hears of it.
void ScrollToRow(HWND view, int32_t row) {
    TMapLayout& layout = LayoutOf(view);
    if (row == layout.TopRow) return;
    layout.TopRow = row;
    FollowWithScrollBar(view);
    Repaint(view);
    NotifyParent(view, VIEWN_TOPROWCHANGED, int32_t(int64_t(layout.TopRow) * layout.BlocksPerRow));
}

void HandleScroll(HWND view, int code) {
    const TMapLayout& layout = LayoutOf(view);
    const int32_t track = code == SB_THUMBTRACK ? TrackPosition(view) : 0;
    ScrollToRow(view, ScrolledTopRow(code, layout.TopRow, layout.MaxTopRow, layout.PageRows, track));
}

// A block picked elsewhere (the strip) comes to the middle of the view, as a scroll brings it.
void CentreBlock(HWND view, int32_t index) {
    const TMapLayout& layout = LayoutOf(view);
    ScrollToRow(view, CentredTopRow(index, layout.BlocksPerRow, layout.VisibleRows, layout.MaxTopRow));
}

void ShowRow(HWND view, int64_t row, bool forced) {
    TMapLayout& layout = LayoutOf(view);
    const int32_t clamped = ClampRow(row, layout.MaxTopRow);
    if (!forced && clamped == layout.TopRow) return;
    layout.TopRow = clamped;
    Repaint(view);
    FollowWithScrollBar(view);
}

// "Окно:" of the owner follows the first block on screen.
void NotifyTopBlock(HWND view) {
    const TMapLayout& layout = LayoutOf(view);
    const int64_t first = int64_t(layout.TopRow) * layout.BlocksPerRow;
    if (first < ShownLog(RecordOf(view)).RecordCount) NotifyParent(view, VIEWN_TOPROWCHANGED, int32_t(first));
}

// The block that was first on screen stays in the top row; a new log starts
// at its first row, a grown one whose end was in view shows its last. A new
// range takes the bar at once, with the position; the same range leaves the
// bar to follow within the frame, as after a scroll step.
void Relayout(HWND view, WPARAM how) {
    TBlockMapRecord& record = RecordOf(view);
    TMapLayout& layout = record.Layout;
    const WPARAM from = how & ~WPARAM(VIEW_GROWN);
    const int32_t oldTopRow = from == VIEW_FROM_FIRST_ROW ? 0 : layout.TopRow;
    const int32_t oldBlocksPerRow = layout.BlocksPerRow, oldMaxTopRow = layout.MaxTopRow, oldCellSize = layout.CellSize;
    if (from == VIEW_FROM_FIRST_ROW) record.Selected = -1;  // a block of the log shown before
    ComputeLayout(record);
    const int64_t row = from == VIEW_TO_LAST_ROW ? layout.MaxTopRow
                                                 : RowOfFirstBlock(oldTopRow, oldBlocksPerRow, layout.BlocksPerRow);
    const bool painted = (how & VIEW_GROWN) && from != VIEW_FROM_FIRST_ROW &&
                         PaintGrownRows(view, ClampRow(row, layout.MaxTopRow), oldBlocksPerRow, oldCellSize);
    if (!painted) ShowRow(view, row, true);
    if (layout.MaxTopRow != oldMaxTopRow) UpdateScrollBarNow(view);
}

// A new size: a picture of the client's size, the first block kept in the top row.
void OnSize(HWND view, int32_t width, int32_t height) {
    TBlockMapRecord& record = RecordOf(view);
    if (width <= 0 || height <= 0) return;
    if (width == record.Layout.ViewWidth && height == record.Layout.ViewHeight) return;
    ResizePicture(record, width, height);
    SetViewColors(record);
    record.Layout.ViewWidth = width;
    record.Layout.ViewHeight = height;
    Relayout(view, 0);
    NotifyTopBlock(view);
}

void OnKeyDown(HWND view, WPARAM key) {
    struct TKeyScroll {
        WPARAM Key;
        int Code;
    };
    static const TKeyScroll keys[] = {
        {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},
        {VK_END, SB_BOTTOM},   {VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN},
    };
    for (const TKeyScroll& entry : keys)
        if (entry.Key == key) HandleScroll(view, entry.Code);
}

// One message moves one page, whatever the size of the turn.
void OnMouseWheel(HWND view, WPARAM wParam) {
    const short delta = short(HIWORD(wParam));
    if (delta > 0) HandleScroll(view, SB_PAGEUP);
    if (delta < 0) HandleScroll(view, SB_PAGEDOWN);
}

void ReportBlockAt(HWND view, LPARAM lParam, bool selected) {
    const TBlockMapRecord& record = RecordOf(view);
    const TMapLayout& layout = record.Layout;
    const TBlockAt at = BlockAtPoint(LOWORD(lParam), HIWORD(lParam), layout.GridWidth, layout.GridHeight,
                                     ShownSettings(record).BlockSize, layout.BlocksPerRow, layout.TopRow,
                                     ShownLog(record).RecordCount);
    if (at.Hit == TBlockHit::Outside) return;
    if (selected)
        SelectBlock(view, at.Index);
    else
        NotifyParent(view, VIEWN_HOVER, at.Index);
}

// A move sent by another program or a test, with the pointer elsewhere, would be left at once.
bool PointerIsOver(HWND view) {
    POINT pointer = {};
    return GetCursorPos(&pointer) && WindowFromPoint(pointer) == view;
}

// "Курсор:" is cleared when the pointer leaves: the system says so once asked at each entry.
void OnMouseMove(HWND view, WPARAM wParam, LPARAM lParam) {
    TBlockMapRecord& record = RecordOf(view);
    if (!record.TrackingLeave && PointerIsOver(view)) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, view, 0};
        record.TrackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    ReportBlockAt(view, lParam, (wParam & MK_LBUTTON) != 0);
}

void OnMouseLeave(HWND view) {
    RecordOf(view).TrackingLeave = false;
    NotifyParent(view, VIEWN_HOVER, -1);
}

void OnCreate(HWND view) {
    const TPictureWindowData& record = CreatePictureWindowData(view, std::make_unique<TBlockMapRecord>());
    TMapLayout& layout = LayoutOf(view);
    layout.ViewWidth = record.Picture->BoundsRect.right;
    layout.ViewHeight = record.Picture->BoundsRect.bottom;
    ComputeLayout(RecordOf(view));
    UpdateScrollBar(view);
    Repaint(view);
}

void OnPaint(HWND view) {
    PAINTSTRUCT paint;
    BeginPaint(view, &paint);
    Repaint(view);  // through the kept context, not the paint context
    EndPaint(view, &paint);
}

void OnPaletteChanged(HWND view) {
    SetViewColors(RecordOf(view));
    ChooseFrameColor(RecordOf(view));
    Repaint(view);
}

void OnSetPaint(HWND view, const TAlternatePaint* paint) {
    RecordOf(view).Paint = paint;
    OnPaletteChanged(view);
}

void OnSetSource(HWND view, const TViewSource* source) {
    RecordOf(view).Source = source;
    SetViewColors(RecordOf(view));
    ChooseFrameColor(RecordOf(view));
    Relayout(view, VIEW_FROM_FIRST_ROW);
}

LRESULT HandleMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        OnCreate(view);
        return 0;
    }
    if (!WindowRecord<TPictureWindowData>(view)) return DefWindowProcA(view, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY: DestroyPictureWindowData(view); return 0;
        case WM_PAINT: OnPaint(view); return 0;
        case WM_TIMER:
            if (wParam == TIMER_SCROLLBAR) UpdateScrollBarNow(view);
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_KEYDOWN: OnKeyDown(view, wParam); return 0;
        case WM_VSCROLL: HandleScroll(view, LOWORD(wParam)); return 0;
        case WM_SIZE: OnSize(view, LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_MOUSEMOVE: OnMouseMove(view, wParam, lParam); return 0;
        case WM_MOUSELEAVE: OnMouseLeave(view); return 0;
        case WM_LBUTTONDOWN: ReportBlockAt(view, lParam, true); return 0;
        case WM_MOUSEWHEEL: OnMouseWheel(view, wParam); return 0;
        case VIEW_RELAYOUT: Relayout(view, wParam); return 0;
        case VIEW_SCROLLTOROW: ShowRow(view, int32_t(lParam), false); return 0;
        case VIEW_CENTREBLOCK: CentreBlock(view, int32_t(lParam)); return 0;
        case VIEW_PALETTECHANGED: OnPaletteChanged(view); return 0;
        case VIEW_SETPAINT: OnSetPaint(view, reinterpret_cast<const TAlternatePaint*>(lParam)); return 0;
        case VIEW_SETSOURCE: OnSetSource(view, reinterpret_cast<const TViewSource*>(lParam)); return 0;
        case VIEW_SETSELECTION: SelectBlock(view, int32_t(lParam)); return 0;
        case VIEW_GETLAYOUT: *reinterpret_cast<TMapLayout*>(lParam) = LayoutOf(view); return 0;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

// The visible blocks by the indices that the alternate paint chooses.
void PaintAlternateSquares(const TIndexCanvas& canvas, const TAlternatePaint& paint, const TMapLayout& layout,
                           int32_t blockSize, int32_t first, int32_t count) {
    std::vector<uint8_t> indices(static_cast<size_t>(count));  // the visible blocks only
    paint.BlockIndices(first, count, indices.data());
    PaintIndexSquares(canvas, indices.data(), count, layout.BlocksPerRow, blockSize, layout.CellSize);
}

}  // namespace

void RenderMap(const TPictureWindowData& picture, const TMapLayout& layout, const TScanLog& log,
               const TCategoryBounds& bounds, int32_t blockSize) {
    const TIndexCanvas canvas = FlushedCanvas(*picture.Picture);
    FillIndexRect(canvas, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    // Each square by its category's palette index, straight into the bits: the
    // bytes a fill with that category's brush leaves, at a small part of the cost.
    const TShownRecords shown = ShownRecords(layout, log.RecordCount);
    if (shown.Count > 0 && picture.Paint)
        PaintAlternateSquares(canvas, *picture.Paint, layout, blockSize, shown.First, shown.Count);
    else if (shown.Count > 0)
        PaintBlockSquares(canvas, log.Records + shown.First, shown.Count, bounds, layout.BlocksPerRow, blockSize,
                          layout.CellSize);
    BitBlt(picture.WindowDC, 0, 0, layout.ViewWidth, layout.ViewHeight, picture.Picture->DC, 0, 0, SRCCOPY);
}

LRESULT CALLBACK ViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleGuarded(HandleMessage, view, message, wParam, lParam);
}
