// Times a full repaint of the block map under the real system: the view at
// its size in the main dialog (600 x 587 pixels), block size 4, 21,900
// squares, and at 1920 x 1080 (129,600 squares; the display must hold it:
// tools/bench.sh gives Wine one of 2048 x 1536). Beside the shipped form, the same squares filled through the
// category brushes, and the same bytes written without classifying (the limit).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "block_map_view.h"
#include "category_resources.h"
#include "control_window.h"
#include "open_log.h"
#include "picture_window.h"
#include "sample_log.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "view_source.h"

namespace {

// What the main window would own and hand the view.
TViewerSettings Settings;
TOpenLog OpenLog;
TCategoryResources CategoryResources;
const TViewSource Source = {&OpenLog, &Settings, &CategoryResources};

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The median of rounds timings of paint.
double MedianMs(int rounds, const std::function<void()>& paint) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        paint();
        GdiFlush();
        QueryPerformanceCounter(&end);
        times.push_back(Milliseconds(start, end));
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[rounds / 2];
}

// The squares on screen through the category brushes, as FillRect would paint them.
void FillThroughBrushes(const TBlockMapRecord& record) {
    const TDIB8Picture& picture = *record.Picture;
    const TMapLayout& layout = record.Layout;
    FillRect(picture.DC, &picture.BoundsRect, BlackBrush());
    const int64_t first = int64_t(layout.TopRow) * layout.BlocksPerRow;
    const int64_t count = std::min<int64_t>(layout.VisibleBlocks, OpenLog.Log.RecordCount - first);
    RECT square = {0, 0, layout.CellSize, layout.CellSize};
    for (int64_t k = 0; k < count; ++k) {
        FillRect(picture.DC, &square,
                 CategoryResources.Brushes[ClassifyTime(OpenLog.Log.Records[first + k].Time, DefaultBounds)]);
        OffsetRect(&square, Settings.BlockSize, 0);
        if ((k + 1) % layout.BlocksPerRow == 0) OffsetRect(&square, -square.left, Settings.BlockSize);
    }
}

// The same bytes as the squares, one index for all: no classification, no copy.
void PlainWrites(const TBlockMapRecord& record) {
    const TMapLayout& layout = record.Layout;
    const TIndexCanvas canvas = FlushedCanvas(*record.Picture);
    FillIndexRect(canvas, 0, 0, canvas.Width, canvas.Height, BackgroundIndex);
    for (int32_t k = 0; k < layout.VisibleBlocks; ++k) {
        const int32_t x = k % layout.BlocksPerRow * Settings.BlockSize,
                      y = k / layout.BlocksPerRow * Settings.BlockSize;
        FillIndexRect(canvas, x, y, x + layout.CellSize, y + layout.CellSize, 1);
    }
}

// Times the forms of a full repaint on view and prints them.
void Measure(HWND view, int rounds, const char* where, double goalMs = 2) {
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 1000);
    const auto& record =
        static_cast<const TBlockMapRecord&>(*reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0)));
    const TMapLayout& layout = record.Layout;
    const TDIB8Picture& picture = *record.Picture;
    auto copy = [&] { BitBlt(record.WindowDC, 0, 0, layout.ViewWidth, layout.ViewHeight, picture.DC, 0, 0, SRCCOPY); };
    auto render = [&] { RenderMap(record, layout, OpenLog.Log, Settings.Scheme.Bounds, Settings.BlockSize); };

    const double shipped = MedianMs(rounds, render);
    const double brushes = MedianMs(rounds, [&] {
        FillThroughBrushes(record);
        copy();
    });
    const double brushesOnly = MedianMs(rounds, [&] { FillThroughBrushes(record); });
    const double plain = MedianMs(rounds, [&] { PlainWrites(record); });
    const double copyOnly = MedianMs(rounds, copy);
    render();

    std::printf("RenderMap %s, %dx%d at pitch 4, %d squares, median of %d (ms per repaint):\n", where, layout.ViewWidth,
                layout.ViewHeight, layout.VisibleBlocks, rounds);
    std::printf("  palette indices + copy (shipped) %7.3f   goal <= %g\n", shipped, goalMs);
    std::printf("  FillRect through brushes + copy  %7.3f\n", brushes);
    std::printf("  FillRect through brushes alone   %7.3f\n", brushesOnly);
    std::printf("  plain byte writes (the limit)    %7.3f\n", plain);
    std::printf("  copy to the window alone         %7.3f\n", copyOnly);
}

// A full repaint of the view as the window repaints it (WM_PAINT: the map and
// the selection's frame), and the frame moved from one block to the next,
// which copies only the two blocks' areas again.
void MeasureWindowPaint(HWND view, int rounds) {
    SendMessageA(view, VIEW_SCROLLTOROW, 0, 1000);
    const TMapLayout layout = ViewLayoutOf(view);
    const int32_t first = 1000 * layout.BlocksPerRow + layout.BlocksPerRow / 2;
    SendMessageA(view, VIEW_SETSELECTION, 0, first);
    const double repaint = MedianMs(rounds, [&] {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
    });
    int32_t next = first;
    const double move = MedianMs(rounds, [&] {
        next = next == first ? first + layout.BlocksPerRow + 1 : first;
        SendMessageA(view, VIEW_SETSELECTION, 0, next);
    });
    std::printf("The window's repaint at %dx%d, pitch 4, %d squares, median of %d (ms):\n", layout.ViewWidth,
                layout.ViewHeight, layout.VisibleBlocks, rounds);
    std::printf("  WM_PAINT with the selection's frame %7.3f   goal <= 4\n", repaint);
    std::printf("  the selection moved to another block %7.3f\n", move);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 301;
    SampleLogOptions options;
    options.RecordCount = 1 << 20;
    const std::vector<uint8_t> image = MakeSampleLog(options);
    TLogLayout layout;
    if (!LocateLogParts(image.data(), uint32_t(image.size()), layout)) return 1;
    OpenLog.Log = ScanLogOf(image.data(), layout, "", "");

    LoadSharedResources(CategoryResources, Settings.Scheme);
    RegisterWindowClasses();
    Settings.BlockSize = 4;
    const DWORD style = WS_VISIBLE | WS_VSCROLL | WS_TABSTOP;

    // 600 x 587 pixels, as the view is on a system with Tahoma itself.
    HWND top = CreateWindowExA(0, DIALOG_CLASS, "paint_bench", WS_POPUP | WS_VISIBLE, 0, 0, 660, 640, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND view = CreateSizedChild(VIEW_CLASS, top, 1002, style, WS_EX_CLIENTEDGE, 10, 10, 600, 587);
    if (!view) return 1;
    SendMessageA(view, VIEW_SETSOURCE, 0, LPARAM(&Source));
    Measure(view, rounds, "free-standing");
    DestroyWindow(top);

    // 300 x 293 dialog units in the main dialog's font, whatever size the system makes of them.
    HWND dialog = CreateControlDialog(VIEW_CLASS, 1002, style, WS_EX_CLIENTEDGE, 4, 4, 300, 293);
    if (!dialog) return 1;
    SendMessageA(GetDlgItem(dialog, 1002), VIEW_SETSOURCE, 0, LPARAM(&Source));
    Measure(GetDlgItem(dialog, 1002), rounds, "in the main dialog's size");
    DestroyWindow(dialog);

    // A maximized window on a 1920 x 1080 screen: the map takes what the panel leaves, here all of it.
    top = CreateWindowExA(0, DIALOG_CLASS, "paint_bench", WS_POPUP | WS_VISIBLE, 0, 0, 1960, 1120, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
    view = CreateSizedChild(VIEW_CLASS, top, 1002, style, WS_EX_CLIENTEDGE, 0, 0, 1920, 1080);
    if (!view) return 1;
    SendMessageA(view, VIEW_SETSOURCE, 0, LPARAM(&Source));
    Measure(view, rounds, "at 1920 x 1080", 4);
    MeasureWindowPaint(view, rounds);
    DestroyWindow(top);
    return 0;
}
